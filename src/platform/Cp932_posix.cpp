/*
 * Converts one character per call through a thread's own iconv descriptor, opened on first use and
 * closed when the thread ends.
 */
#include "platform/Cp932.h"

#include <iconv.h>

namespace {

// One conversion descriptor per direction and thread: opening one costs
// more than converting a character, and a descriptor holds state.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool convert(const char* in, size_t length, std::string& out)
    {
        char buffer[64];
        char* src = const_cast<char*>(in);
        char* dst = buffer;
        size_t in_left = length;
        size_t out_left = sizeof buffer;
        // Returns the descriptor to its initial state, so an earlier failed call cannot affect
        // this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        const size_t done = iconv(m_cd, &src, &in_left, &dst, &out_left);
        // A positive result counts irreversible conversions and is still a success. Bytes reach
        // out only after this test, so a failure leaves it unchanged.
        if (done == size_t(-1) || in_left != 0)
            return false;
        out.append(buffer, size_t(dst - buffer));
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

bool append_cp932_of_utf8(const char* utf8, size_t length, std::string& out)
{
    thread_local Converter to_cp932("CP932", "UTF-8");
    return to_cp932.convert(utf8, length, out);
}

bool append_utf8_of_cp932(const char* sjis, size_t length, std::string& out)
{
    thread_local Converter to_utf8("UTF-8", "CP932");
    return to_utf8.convert(sjis, length, out);
}
