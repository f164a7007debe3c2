// Any input must parse into a tree or end in one of the library's exceptions.
#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_tree.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    kelp::XMLTree tree;
    kelp::XMLParser parser;
    try {
        parser.Parse(&tree, in);
    } catch (const kelp::XMLException &) {
        return 0;
    }
    // Reading a parsed tree the way the loaders do.
    kelp::XMLTagPtr root = tree.GetRoot();
    for (auto child = root->ChildrenBegin(); child != root->ChildrenEnd(); ++child)
        (*child)->GetAttribute((*child)->GetName());
    root->GetText();
    return 0;
}
