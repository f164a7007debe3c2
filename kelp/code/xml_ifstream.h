// An input file stream in text mode, for handing the settings and project files to the parser:
// carriage returns are dropped and a byte 26 ends the input.
#pragma once

#include "kelp/code/text_filebuf.h"

#include <istream>

namespace kelp {

// Holds the file buffer, so that it exists before the stream part is built.
class xml_ifstream_base {
protected:
    text_filebuf file_;
};

// A failed open sets failbit; read errors leave the stream failed without end-of-file,
// which the parser reports as XIOFailure.
class xml_ifstream : private xml_ifstream_base, public std::istream {
public:
    xml_ifstream();
    ~xml_ifstream() override;

    void open(const char *path);
};

} // namespace kelp
