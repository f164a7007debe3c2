/*
 * Puts an xmlobuf in front of a text_filebuf and builds the ostream on the xmlobuf, so every write
 * can be escaped before it reaches the file. Open and close report only through the stream state.
 * The inserters return xml_ofstream, so escaped can follow in the same chain.
 */
#include "kelp/code/xml_ofstream.h"

namespace kelp {

// The base is listed before std::ostream, so file_ and this buffer exist when the stream part
// takes buffer_.get().
xml_ofstream_base::xml_ofstream_base() : buffer_(new xmlobuf(&file_)) {}

xml_ofstream_base::~xml_ofstream_base() = default;

xml_ofstream::xml_ofstream() : std::ostream(buffer_.get()) {}

xml_ofstream::~xml_ofstream() = default;

void xml_ofstream::open(const char *path)
{
    if (file_.open(path, std::ios_base::out | std::ios_base::trunc))
        clear();
    else
        setstate(std::ios_base::failbit);
}

void xml_ofstream::open(int fd)
{
    if (file_.open(fd))
        clear();
    else
        setstate(std::ios_base::failbit);
}

void xml_ofstream::close()
{
    if (!file_.close())
        setstate(std::ios_base::failbit);
}

bool xml_ofstream::escape(bool on) { return buffer_->escape(on); }

bool xml_ofstream::escape() const { return buffer_->escape(); }

xml_ofstream &operator<<(xml_ofstream &out, const char *text)
{
    // Casting to std::ostream picks the standard inserter, and returning the xml_ofstream keeps
    // later escaped items on this overload set.
    static_cast<std::ostream &>(out) << text;
    return out;
}

xml_ofstream &operator<<(xml_ofstream &out, const std::string &text)
{
    static_cast<std::ostream &>(out) << text;
    return out;
}

xml_ofstream &operator<<(xml_ofstream &out, escaped text)
{
    // Restoring the previous flag, not simply turning it off, leaves a stream that already escaped
    // still escaping.
    const bool previous = out.escape(true);
    out << text.text;
    out.escape(previous);
    return out;
}

} // namespace kelp
