/*
 * Implements the text-mode buffer. Reading always goes through the binary file_, which is refilled
 * in chunks: carriage returns are removed, and reading stops at a byte 26. Writing goes to out_,
 * which is either file_ or the descriptor buffer, and a carriage return is put before each line
 * feed. open picks the target and close flushes and releases it, so a buffer opened on a
 * descriptor only writes.
 */
#include "kelp/code/text_filebuf.h"

#include <algorithm>
#include <cerrno>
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
    // O_NONBLOCK keeps the open from waiting on a FIFO; O_NOCTTY and O_CLOEXEC keep the descriptor
    // from becoming a controlling terminal or passing to child processes.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    // std::filebuf opens its own descriptor on the /proc link, so the temporary one is closed
    // whether or not that open succeeded.
    const bool opened =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && file.open("/proc/self/fd/" + std::to_string(fd), std::ios_base::in | std::ios_base::binary);
    ::close(fd);
    return opened;
}
} // namespace

text_filebuf::text_filebuf() = default;

text_filebuf::~text_filebuf()
{
    // Detaching flushes pending output without closing the caller's descriptor; file_ closes
    // itself when it is destroyed.
    if (descriptor_.attached())
        descriptor_.detach();
}

text_filebuf *text_filebuf::open(const char *path, std::ios_base::openmode mode)
{
    if (is_open())
        return nullptr;
    const bool opened = (mode & std::ios_base::out)
                            ? file_.open(path, mode | std::ios_base::binary) != nullptr
                            : OpenRegularFile(file_, path);
    if (!opened)
        return nullptr;
    // Clearing the end mark and the get area makes a reopened buffer read its new file instead of
    // leftover characters.
    endMarkSeen_ = false;
    setg(nullptr, nullptr, nullptr);
    out_ = &file_;
    return this;
}

text_filebuf *text_filebuf::open(int fd)
{
    if (fd < 0 || is_open())
        return nullptr;
    descriptor_.attach(fd);
    setg(nullptr, nullptr, nullptr);
    out_ = &descriptor_;
    return this;
}

text_filebuf *text_filebuf::close()
{
    setg(nullptr, nullptr, nullptr);
    if (descriptor_.attached()) {
        out_ = &file_;
        return descriptor_.detach() ? this : nullptr;
    }
    return file_.close() ? this : nullptr;
}

bool text_filebuf::is_open() const { return file_.is_open() || descriptor_.attached(); }

text_filebuf::int_type text_filebuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    // Example: writing '\n' puts "\r" and then "\n"; if the "\r" is refused, the line feed is not
    // written either.
    if (ch == '\n' && traits_type::eq_int_type(out_->sputc('\r'), traits_type::eof()))
        return traits_type::eof();
    if (traits_type::eq_int_type(out_->sputc(ch), traits_type::eof()))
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
        const std::streamsize put = length > 0 ? out_->sputn(next, length) : 0;
        next += put;
        // Stops at a short write, at the last run (no line feed left) or when CR LF is refused.
        // next counts only what reached out_; a line feed counts once both bytes were taken.
        // Example: "ab\ncd" writes "ab", "\r\n" and "cd", and returns 5.
        if (put != length || lineFeed == end || out_->sputn("\r\n", 2) != 2)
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
    // Keeping the last character read in input_[0] lets one sungetc succeed after a refill.
    if (gptr() && gptr() > eback()) {
        input_[0] = gptr()[-1];
        kept = 1;
    }
    // A chunk of nothing but carriage returns yields nothing: read on.
    while (!endMarkSeen_) {
        const std::streamsize got = file_.sgetn(raw_.data(), chunkSize);
        // A failed or empty read of the file ends the input.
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

int text_filebuf::sync() { return out_->pubsync(); }

void text_filebuf::descriptor_buf::attach(int fd)
{
    fd_ = fd;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool text_filebuf::descriptor_buf::detach()
{
    // Resetting the put area afterwards drops any bytes that a failed flush kept.
    const bool flushed = flush();
    fd_ = -1;
    setp(nullptr, nullptr);
    return flushed;
}

text_filebuf::descriptor_buf::int_type text_filebuf::descriptor_buf::overflow(int_type c)
{
    if (fd_ < 0 || !flush())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int text_filebuf::descriptor_buf::sync() { return flush() ? 0 : -1; }

bool text_filebuf::descriptor_buf::flush()
{
    const char *next = pbase();
    while (next < pptr()) {
        const ssize_t written = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
        // An interrupted write is retried; any other failure, or a write of zero bytes, stops the
        // flush.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // What was not written stays buffered, so that nothing later is written after a gap.
            std::copy(next, const_cast<const char *>(pptr()), buffer_.data());
            const std::size_t left = static_cast<std::size_t>(pptr() - next);
            setp(buffer_.data(), buffer_.data() + buffer_.size());
            // Example: with 10 bytes buffered and 4 written, the 6 left move to the buffer start
            // and the put pointer sits just after them.
            pbump(static_cast<int>(left));
            return false;
        }
        next += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

} // namespace kelp
