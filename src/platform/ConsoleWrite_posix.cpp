#include "platform/ConsoleWrite.h"

#include <unistd.h>

#include <cerrno>

bool write_console_text(int fd, const std::string& text, ConsoleBytes)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}
