// An output file stream in text mode whose characters pass through an escaping buffer.
#pragma once

#include "kelp/code/text_filebuf.h"
#include "kelp/code/xmlobuf.h"

#include <boost/scoped_ptr.hpp>

#include <ostream>
#include <string>

namespace kelp {

// Holds both buffers, so that they exist before the stream part is built.
class xml_ofstream_base {
protected:
    xml_ofstream_base();
    ~xml_ofstream_base();

    text_filebuf file_;
    boost::scoped_ptr<xmlobuf> buffer_;
};

// The file is complete once the stream is destroyed. A failed open sets failbit; a write or
// flush the file refuses sets badbit; close() sets failbit when the final write-out or the
// close fails. So a caller that tests the state after close() knows whether the file is whole.
class xml_ofstream : private xml_ofstream_base, public std::ostream {
public:
    xml_ofstream();
    ~xml_ofstream() override;

    // Creates or truncates the file.
    void open(const char *path);
    // Writes through a descriptor open for writing, from its offset, as text_filebuf::open(int)
    // does: close() and the destructor write out what is buffered but leave the descriptor open.
    void open(int fd);
    void close();

    // Sets the escape flag and returns the previous one; escaping starts off.
    bool escape(bool on);
    bool escape() const;
};

// Manipulator: writes one string with escaping on, then restores the flag.
struct escaped {
    explicit escaped(const std::string &s) : text(s) {}
    const std::string &text;
};

xml_ofstream &operator<<(xml_ofstream &out, const char *text);
xml_ofstream &operator<<(xml_ofstream &out, const std::string &text);
xml_ofstream &operator<<(xml_ofstream &out, escaped text);

} // namespace kelp
