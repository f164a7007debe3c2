// Flags and numbers as the settings and project files spell them in attribute values.
#pragma once

#include <string>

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
