// Parses the program's XML dialect from a stream, one character at a time, and reports what
// it finds to a handler. Builds nothing itself.
#pragma once

#include "kelp/code/element_handler_base.h"

#include <boost/core/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include <istream>

namespace kelp {

struct XMLParserImpl;

// One parser per document. A second Parse continues where the first stopped. Throws the
// exceptions of xml_exceptions.h; the handler's own exceptions pass through. Stack use does
// not grow with the depth of the document.
class XMLParser : private boost::noncopyable {
public:
    XMLParser();
    virtual ~XMLParser();

    // Characters are taken as the stream delivers them; open files with xml_ifstream.
    void Parse(ElementHandlerBase *handler, std::istream &input);

private:
    boost::shared_ptr<XMLParserImpl> impl_;
};

} // namespace kelp
