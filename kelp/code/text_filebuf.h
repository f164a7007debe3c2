// A file buffer in text mode on a platform that has none: each line feed written reaches the
// file as CR LF; reading drops every carriage return and ends at a byte 26.
#pragma once

#include <array>
#include <fstream>
#include <ios>
#include <streambuf>

namespace kelp {

// Buffers only through the binary std::filebuf it holds. One character of putback is kept
// across refills. Used by one thread.
class text_filebuf : public std::streambuf {
public:
    text_filebuf();
    ~text_filebuf() override;

    // Returns this, or null when the file cannot be opened (binary is implied). For reading,
    // only a regular file opens: a FIFO, device or socket is refused at once, without waiting.
    text_filebuf *open(const char *path, std::ios_base::openmode mode);
    // Writes through a descriptor open for writing, from its current offset. The descriptor
    // stays the caller's: close() writes out what is buffered and leaves it open. Null when the
    // descriptor is negative.
    text_filebuf *open(int fd);
    // Writes out what is buffered and closes; null when that or the close fails.
    text_filebuf *close();
    bool is_open() const;

protected:
    int_type overflow(int_type c) override;
    // Writes the runs between line feeds whole; returns how many characters were taken.
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int_type underflow() override;
    int sync() override;

private:
    static constexpr std::size_t chunkSize = 4096;

    // Output through a descriptor, buffered; a write(2) that fails is a refused character.
    class descriptor_buf : public std::streambuf {
    public:
        void attach(int fd);
        // Writes out what is buffered and lets go of the descriptor; false when a write failed.
        bool detach();
        bool attached() const { return fd_ >= 0; }

    protected:
        int_type overflow(int_type c) override;
        int sync() override;

    private:
        bool flush();

        int fd_ = -1;
        std::array<char, chunkSize> buffer_;
    };

    std::filebuf file_;
    descriptor_buf descriptor_;
    std::streambuf *out_ = &file_; // where written characters go: file_ or descriptor_
    std::array<char, chunkSize> raw_;
    std::array<char, chunkSize + 1> input_; // [0] keeps the putback character
    bool endMarkSeen_ = false;
};

} // namespace kelp
