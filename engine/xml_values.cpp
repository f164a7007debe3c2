/*
 * Converts flags and unsigned numbers to and from their XML attribute text, and parses a whole
 * document into a caller-owned tree. ParseDocument returns the root only when it has the expected
 * name. XmlToUnsigned checks the text itself before boost::lexical_cast converts the digits, so a
 * sign or a stray character throws.
 */
#include "engine/xml_values.h"

#include <algorithm>
#include <typeinfo>

#include <boost/lexical_cast.hpp>

#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_tree.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

const char *BoolToXml(bool value) { return value ? "true" : "false"; }

bool XmlToBool(const std::string &text) { return text == "true"; }

std::string UnsignedToXml(unsigned value) { return boost::lexical_cast<std::string>(value); }

unsigned XmlToUnsigned(const std::string &text)
{
    // lexical_cast alone would take "+5" and turn "-1" into 4294967295.
    const auto digitsEnd = std::find_if_not(text.begin(), text.end(), IsDigit);
    // Example: "12 \n" passes, with digitsEnd just after "12"; "12a", " 12" and "" all throw. A
    // value above the unsigned range still throws, from the cast below.
    if (digitsEnd == text.begin() || !std::all_of(digitsEnd, text.end(), IsSpace))
        throw boost::bad_lexical_cast(typeid(std::string), typeid(unsigned));
    return boost::lexical_cast<unsigned>(text.data(), static_cast<std::size_t>(digitsEnd - text.begin()));
}

void ReadUnsigned(const kelp::XMLTag &tag, const char *name, unsigned &field)
{
    const std::string text = tag.GetAttribute(name);
    if (!text.empty())
        field = XmlToUnsigned(text);
}

kelp::XMLTagPtr ParseDocument(std::istream &in, kelp::XMLTree &tree, const std::string &rootName)
{
    kelp::XMLParser parser;
    parser.Parse(&tree, in);
    kelp::XMLTagPtr root = tree.GetRoot();
    return root->GetName() == rootName ? root : kelp::XMLTagPtr();
}
