#include "kelp/code/xml_writer.h"

#include <vector>

namespace kelp {

namespace {

struct OpenElement {
    const XMLTag *tag;
    XMLTag::ChildIterator next;
};

// Writes a text node, an empty element or a start tag; only the last stays open and is
// pushed, so its children and end tag follow.
void writeOpening(xml_ofstream &out, const XMLTag &tag, std::vector<OpenElement> &open)
{
    if (tag.IsTextNode()) {
        out << escaped(tag.GetText()) << "\n";
        return;
    }
    out << "<" << tag.GetName();
    for (auto attribute = tag.AttributesBegin(); attribute != tag.AttributesEnd(); ++attribute)
        out << " " << attribute->first << "=\"" << escaped(attribute->second) << "\"";
    if (tag.ChildrenEmpty() && tag.GetText().empty()) {
        out << " />\n";
        return;
    }
    out << ">\n";
    open.push_back({&tag, tag.ChildrenBegin()});
}

} // namespace

xml_ofstream &operator<<(xml_ofstream &out, const XMLTag &tag)
{
    std::vector<OpenElement> open;
    writeOpening(out, tag, open);
    while (!open.empty()) {
        OpenElement &innermost = open.back();
        if (innermost.next == innermost.tag->ChildrenEnd()) {
            out << "</" << innermost.tag->GetName() << ">\n";
            open.pop_back();
        } else {
            const XMLTag &child = **innermost.next++;
            writeOpening(out, child, open);
        }
    }
    return out;
}

xml_ofstream &operator<<(xml_ofstream &out, XMLTree &tree)
{
    out << "<?xml version=\"1.0\" ?>\n";
    return out << *tree.GetRoot();
}

} // namespace kelp
