// A source file held open for reading, so that what is checked about it and what is read from it
// are the same file, whatever becomes of its name meanwhile.
#pragma once

#include <string>

// Opens only a regular file (a link to one counts), and without ever waiting: a FIFO, device or
// socket is refused at once, where an ordinary open of one could block until a writer came.
class RegularFile {
public:
    explicit RegularFile(const std::string &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool IsOpen() const { return fd >= 0; }
    int Descriptor() const { return fd; } // -1 when not open
    // A name that opens this same file again (through this process's descriptor of it).
    std::string OpenedName() const;

private:
    int fd = -1;
};
