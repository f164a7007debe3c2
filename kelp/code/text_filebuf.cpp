#include "kelp/code/text_filebuf.h"

#include <algorithm>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelp {

namespace {
const char endOfFileMark = 26;

// Opens a file for reading only when it is a regular file (a link to one counts), without ever
// waiting: a FIFO would block an ordinary open until a writer came. The check is made on the open
// descriptor, and the stream then opens that same file through it.
bool OpenRegularFile(std::filebuf &file, const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool opened =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && file.open("/proc/self/fd/" + std::to_string(fd), std::ios_base::in | std::ios_base::binary);
    ::close(fd);
    return opened;
}
} // namespace

text_filebuf::text_filebuf() = default;

text_filebuf::~text_filebuf() = default;

text_filebuf *text_filebuf::open(const char *path, std::ios_base::openmode mode)
{
    const bool opened = (mode & std::ios_base::out)
                            ? file_.open(path, mode | std::ios_base::binary) != nullptr
                            : OpenRegularFile(file_, path);
    if (!opened)
        return nullptr;
    endMarkSeen_ = false;
    setg(nullptr, nullptr, nullptr);
    return this;
}

text_filebuf *text_filebuf::close()
{
    setg(nullptr, nullptr, nullptr);
    return file_.close() ? this : nullptr;
}

bool text_filebuf::is_open() const { return file_.is_open(); }

text_filebuf::int_type text_filebuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (ch == '\n' && traits_type::eq_int_type(file_.sputc('\r'), traits_type::eof()))
        return traits_type::eof();
    if (traits_type::eq_int_type(file_.sputc(ch), traits_type::eof()))
        return traits_type::eof();
    return c;
}

std::streamsize text_filebuf::xsputn(const char *s, std::streamsize n)
{
    const char *const end = s + n;
    const char *next = s;
    while (next != end) {
        const char *lineFeed = std::find(next, end, '\n');
        const auto length = static_cast<std::streamsize>(lineFeed - next);
        const std::streamsize put = length > 0 ? file_.sputn(next, length) : 0;
        next += put;
        if (put != length || lineFeed == end || file_.sputn("\r\n", 2) != 2)
            break;
        ++next;
    }
    return static_cast<std::streamsize>(next - s);
}

text_filebuf::int_type text_filebuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    std::size_t kept = 0;
    if (gptr() && gptr() > eback()) {
        input_[0] = gptr()[-1];
        kept = 1;
    }
    // A chunk of nothing but carriage returns yields nothing: read on.
    while (!endMarkSeen_) {
        const std::streamsize got = file_.sgetn(raw_.data(), chunkSize);
        if (got <= 0)
            break;
        char *out = input_.data() + kept;
        for (std::streamsize i = 0; i < got; ++i) {
            const char ch = raw_[static_cast<std::size_t>(i)];
            if (ch == endOfFileMark) {
                endMarkSeen_ = true;
                break;
            }
            if (ch != '\r')
                *out++ = ch;
        }
        if (out != input_.data() + kept) {
            setg(input_.data(), input_.data() + kept, out);
            return traits_type::to_int_type(*gptr());
        }
    }
    return traits_type::eof();
}

int text_filebuf::sync() { return file_.pubsync(); }

} // namespace kelp
