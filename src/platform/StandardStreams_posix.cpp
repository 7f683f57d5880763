/*
 * Opens /dev/null on closed standard descriptors, so that no file opened later gets their numbers,
 * and ignores SIGPIPE, so that writing to a closed pipe fails with an error.
 */
#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace {

bool is_open(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

void occupy(int fd)
{
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open may have returned fd itself, which must then stay open.
    if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
    }
}

} // namespace

StandardStreams prepare_standard_streams()
{
    StandardStreams streams;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (is_open(fd))
            continue;
        streams.output_closed = streams.output_closed || fd == STDOUT_FILENO;
        occupy(fd);
    }
    std::signal(SIGPIPE, SIG_IGN);
    return streams;
}
