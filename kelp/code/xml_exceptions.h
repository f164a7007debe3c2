// The XML library's exceptions: thrown by value, rooted at XMLException, no message texts.
#pragma once

#include <cstddef>
#include <string>

namespace kelp {

class XMLException {};

// A fault at a position of the input: line from 0, column from 1 (0 for a line feed).
class XMLExceptionAt : public XMLException {
public:
    XMLExceptionAt(std::size_t faultLine, std::size_t faultColumn) : line(faultLine), column(faultColumn) {}
    std::size_t line;
    std::size_t column;
};

// A character not allowed where it stands.
class XIllegalChar : public XMLExceptionAt {
public:
    XIllegalChar(std::size_t faultLine, std::size_t faultColumn, char offending)
        : XMLExceptionAt(faultLine, faultColumn), character(offending)
    {}
    char character;
};

// A start tag that ends with an empty name.
class XEmptyTag : public XMLExceptionAt {
public:
    using XMLExceptionAt::XMLExceptionAt;
};

// "<!" followed by none of comment, character data or document type.
class XUnknownDirective : public XMLExceptionAt {
public:
    using XMLExceptionAt::XMLExceptionAt;
};

// An end tag that does not close the innermost open element; openName is empty when no
// element was open.
class XNestingError : public XMLException {
public:
    XNestingError(const std::string &open, const std::string &end) : openName(open), endName(end) {}
    std::string openName;
    std::string endName;
};

class XNullHandler : public XMLException {};

// The input stream failed before reaching its end.
class XIOFailure : public XMLException {};

// The input ended while an element was open.
class XUnexpectedEOF : public XMLException {};

class XInternal : public XMLException {};

} // namespace kelp
