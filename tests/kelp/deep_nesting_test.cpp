// A million levels of nesting must not reach the call stack anywhere.
#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_writer.h"

#include "kelp_test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <sstream>

namespace {

constexpr std::size_t depth = 1000000;

// Builds `levels` opening tags, the text x and, when closed, as many closing tags. The reservation
// covers 3 plus 4 bytes per level and the x.
std::string nested(std::size_t levels, bool closed)
{
    std::string text;
    text.reserve(levels * 7 + 1);
    for (std::size_t i = 0; i < levels; ++i)
        text += "<a>";
    text += "x";
    if (closed)
        for (std::size_t i = 0; i < levels; ++i)
            text += "</a>";
    return text;
}

// Levels of elements down the first-child chain; the innermost must hold the text "x".
std::size_t chainDepth(const kelp::XMLTagPtr &root)
{
    std::size_t levels = 0;
    kelp::XMLTagPtr tag = root;
    // The walk is a loop, not recursion, so it stays flat however deep the chain goes. A childless
    // element ends it with a null pointer, which then fails the text check.
    while (tag && !tag->IsTextNode()) {
        ++levels;
        tag = tag->ChildrenEmpty() ? kelp::XMLTagPtr() : *tag->ChildrenBegin();
    }
    EXPECT_TRUE(tag && tag->IsTextNode());
    return levels;
}

} // namespace

TEST(DeepNesting, ReadWriteAndDestroy)
{
    QTemporaryDir dir;
    const std::string input = dir.filePath("deep-in.xml").toStdString();
    const std::string output = dir.filePath("deep-out.xml").toStdString();
    kelp_test::writeBytes(input, nested(depth, true));
    {
        kelp::XMLTree tree;
        kelp::xml_ifstream in;
        in.open(input.c_str());
        kelp::XMLParser().Parse(&tree, in);
        EXPECT_EQ(chainDepth(tree.GetRoot()), depth);

        kelp::xml_ofstream out;
        out.open(output.c_str());
        out << tree;
        out.close();
        EXPECT_TRUE(out.good());
    } // the tree goes here
    // Declaration, then one "<a>" and one "</a>" line per level around the text line.
    const std::string written = kelp_test::readBytes(output);
    // 24 bytes of declaration with its CR LF, 5 per "<a>" line, 3 for the x line and 6 per "</a>"
    // line.
    EXPECT_EQ(written.size(), 24 + depth * 5 + 3 + depth * 6);
    EXPECT_EQ(written.substr(0, 29), "<?xml version=\"1.0\" ?>\r\n<a>\r\n");
    // The offset is the start of the innermost "<a>" line; the 14 bytes span it, the text line and
    // the first closing line.
    EXPECT_EQ(written.substr(24 + depth * 5 - 5, 14), "<a>\r\nx\r\n</a>\r\n");
    EXPECT_EQ(written.substr(written.size() - 12), "</a>\r\n</a>\r\n");
}

TEST(DeepNesting, UnclosedDocumentFailsCleanly)
{
    kelp::XMLTree tree;
    std::istringstream in(nested(depth, false));
    // Without closing tags the input ends with all million levels open, and the parser must throw
    // XUnexpectedEOF.
    EXPECT_THROW(kelp::XMLParser().Parse(&tree, in), kelp::XUnexpectedEOF);
}

TEST(DeepNesting, BuiltChainTakesTheTreeAndGoesAway)
{
    kelp::XMLTree tree;
    kelp::XMLTagPtr root = boost::make_shared<kelp::XMLTag>("a", nullptr);
    kelp::XMLTagPtr tag = root;
    for (std::size_t i = 0; i < depth; ++i)
        tag = tag->AddChild("a");
    tag->SetText("x");
    // SetTree is called on the root only; the check below shows that the innermost element reaches
    // the same tree.
    root->SetTree(&tree);
    EXPECT_EQ(tag->GetTree(), &tree);
    tag.reset();
    root.reset(); // destroys the chain
    SUCCEED();
}
