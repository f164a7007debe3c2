// Flags and numbers as the settings and project files spell them, and the reading both share.
#pragma once

#include <istream>
#include <string>

#include "kelp/code/xml_tag.h"

namespace kelp {
class XMLTree;
}

// "true" or "false".
const char *BoolToXml(bool value);
// True only for exactly "true": "True", "1" and an absent value are false.
bool XmlToBool(const std::string &text);

// Plain decimal digits, no sign or leading zeros.
std::string UnsignedToXml(unsigned value);
// Decimal digits, optionally followed by white space. Anything else (empty text, a sign, a
// leading blank, letters after the digits, a number above the unsigned range) throws
// boost::bad_lexical_cast.
unsigned XmlToUnsigned(const std::string &text);

// Leaves the field as it is when the attribute is absent or empty; otherwise as XmlToUnsigned.
void ReadUnsigned(const kelp::XMLTag &tag, const char *name, unsigned &field);

// Parses the whole document into the tree. The root, or null when it is not named rootName.
kelp::XMLTagPtr ParseDocument(std::istream &in, kelp::XMLTree &tree, const std::string &rootName);
