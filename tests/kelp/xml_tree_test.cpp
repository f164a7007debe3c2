/*
 * Drives XMLTree as the target of parser callbacks and checks the tag tree it builds. parseInto
 * feeds a string through XMLParser into the tree. The tree opens an element on each start event,
 * closes it on a matching end event, and turns character data inside an element into text-node
 * children. Some tests call StartElement, EndElement and Text directly to reach cases that a
 * well-formed document cannot produce.
 */
#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_tree.h"

#include <gtest/gtest.h>

#include <sstream>

using kelp::AttributeList;
using kelp::XMLTagPtr;
using kelp::XMLTree;

namespace {

// Wraps the string in a stream, because Parse reads its input from a stream.
void parseInto(XMLTree &tree, const std::string &input)
{
    std::istringstream in(input);
    kelp::XMLParser parser;
    parser.Parse(&tree, in);
}

std::vector<XMLTagPtr> children(const XMLTagPtr &tag)
{
    return std::vector<XMLTagPtr>(tag->ChildrenBegin(), tag->ChildrenEnd());
}

} // namespace

// Even with no element, GetRoot returns an unnamed, empty tag bound to the tree, and a second call
// returns the same pointer.
TEST(XMLTree, DocumentWithoutElementsGivesAnUnnamedEmptyRoot)
{
    for (const char *input : {"", "<?xml version=\"1.0\" ?>", "<!-- only -->"}) {
        XMLTree tree;
        parseInto(tree, input);
        XMLTagPtr root = tree.GetRoot();
        ASSERT_TRUE(root) << input;
        EXPECT_EQ(root->GetName(), "") << input;
        EXPECT_TRUE(root->AttributesEmpty()) << input;
        EXPECT_TRUE(root->ChildrenEmpty()) << input;
        EXPECT_EQ(root->GetTree(), &tree) << input;
        EXPECT_EQ(tree.GetRoot(), root) << "made once";
    }
}

TEST(XMLTree, BuildsElementsWithParentsAndTree)
{
    XMLTree tree;
    parseInto(tree, "<r a=\"1\"><b><c/></b><d/></r>");
    XMLTagPtr root = tree.GetRoot();
    EXPECT_EQ(root->GetName(), "r");
    EXPECT_EQ(root->GetAttribute("a"), "1");
    EXPECT_EQ(root->GetParent(), nullptr);
    ASSERT_EQ(children(root).size(), 2u);
    XMLTagPtr b = children(root)[0];
    EXPECT_EQ(b->GetName(), "b");
    EXPECT_EQ(children(root)[1]->GetName(), "d");
    ASSERT_EQ(children(b).size(), 1u);
    XMLTagPtr c = children(b)[0];
    EXPECT_EQ(c->GetName(), "c");
    EXPECT_EQ(c->GetParent(), b.get());
    EXPECT_EQ(b->GetParent(), root.get());
    EXPECT_EQ(c->GetTree(), &tree);
}

// Character data is kept only while an element is open. The text before and after r is discarded,
// which leaves the single text child "in".
TEST(XMLTree, TextOutsideTheRootIsDropped)
{
    XMLTree tree;
    parseInto(tree, "<?xml version=\"1.0\" ?>before<r>in</r>after");
    XMLTagPtr root = tree.GetRoot();
    ASSERT_EQ(children(root).size(), 1u);
    EXPECT_EQ(root->GetText(), "in");
}

// Each top-level start element replaces the root, so the last one wins and the earlier subtree can
// no longer be reached from GetRoot.
TEST(XMLTree, SecondTopLevelElementBecomesTheRoot)
{
    XMLTree tree;
    parseInto(tree, "<first><x/></first><second/>");
    EXPECT_EQ(tree.GetRoot()->GetName(), "second");
    EXPECT_TRUE(tree.GetRoot()->ChildrenEmpty());
}

// One whitespace case: the text placed before <c/> inside <r>, and whether it should become a text
// node.
struct BlankRow {
    const char *description;
    std::string text;
    bool makesTextNode;
};

class BlankTextTest : public testing::TestWithParam<BlankRow> {};

// Text made only of spaces, line feeds and tabs is dropped. Any other character, including a
// carriage return, vertical tab or form feed, keeps the whole run, blanks and all, as one text
// node.
TEST_P(BlankTextTest, OnlySpaceLineFeedAndTabCountAsBlank)
{
    XMLTree tree;
    parseInto(tree, "<r>" + GetParam().text + "<c/></r>");
    const std::vector<XMLTagPtr> kids = children(tree.GetRoot());
    ASSERT_EQ(kids.size(), GetParam().makesTextNode ? 2u : 1u);
    if (GetParam().makesTextNode) {
        EXPECT_TRUE(kids[0]->IsTextNode());
        EXPECT_EQ(kids[0]->GetText(), GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BlankTextTest,
                         testing::Values(BlankRow{"space_line_feed_tab", " \n\t \n", false},
                                         BlankRow{"carriage_return", " \r\n", true},
                                         BlankRow{"vertical_tab", "\v", true},
                                         BlankRow{"form_feed", "\f", true},
                                         BlankRow{"text_with_blanks_kept_whole", "\n  x \n", true}),
                         [](const testing::TestParamInfo<BlankRow> &info) {
                             return std::string(info.param.description);
                         });

// Text on both sides of a child becomes two separate text nodes around the element, in document
// order, and the parent's GetText reports the last one.
TEST(XMLTree, TextChildTextGivesThreeChildrenInOrder)
{
    XMLTree tree;
    parseInto(tree, "<r>one<c/>two</r>");
    const std::vector<XMLTagPtr> kids = children(tree.GetRoot());
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_TRUE(kids[0]->IsTextNode());
    EXPECT_EQ(kids[0]->GetText(), "one");
    EXPECT_EQ(kids[1]->GetName(), "c");
    EXPECT_TRUE(kids[2]->IsTextNode());
    EXPECT_EQ(kids[2]->GetText(), "two");
    EXPECT_EQ(AttributeList(kids[2]->AttributesBegin(), kids[2]->AttributesEnd()),
              (AttributeList{{"KELP_text_only", "true"}}));
    EXPECT_EQ(kids[2]->GetParent(), tree.GetRoot().get());
    EXPECT_EQ(tree.GetRoot()->GetText(), "two");
}

// Attributes are stored as the parser reports them, duplicates included, and lookup returns the
// first b.
TEST(XMLTree, AttributesInDocumentOrderWithDuplicates)
{
    XMLTree tree;
    parseInto(tree, "<r b=\"1\" a=\"2\" b=\"3\"/>");
    XMLTagPtr root = tree.GetRoot();
    EXPECT_EQ(AttributeList(root->AttributesBegin(), root->AttributesEnd()),
              (AttributeList{{"b", "1"}, {"a", "2"}, {"b", "3"}}));
    EXPECT_EQ(root->GetAttribute("b"), "1");
}

// The declaration, the CDATA section and the processing instruction add no children and no text.
TEST(XMLTree, DeclarationAndCharacterDataLeaveNoTrace)
{
    XMLTree tree;
    parseInto(tree, "<?xml version=\"1.0\" ?><r><![CDATA[hidden]]><?pi?></r>");
    EXPECT_EQ(tree.GetRoot()->GetName(), "r");
    EXPECT_TRUE(tree.GetRoot()->ChildrenEmpty());
    EXPECT_EQ(tree.GetRoot()->GetText(), "");
}

// An EndElement whose name differs from the open element's is ignored. c therefore stays current,
// and g becomes its child rather than r's.
TEST(XMLTree, EndElementOfAnotherNameChangesNothing)
{
    XMLTree tree;
    tree.StartElement("r", {});
    tree.StartElement("c", {});
    tree.EndElement("r"); // not the current element: ignored
    tree.StartElement("g", {});
    XMLTagPtr c = children(tree.GetRoot())[0];
    ASSERT_EQ(children(c).size(), 1u);
    EXPECT_EQ(children(c)[0]->GetName(), "g");
}

// The first GetRoot makes the unnamed root without making it the current element. The later
// StartElement replaces the root, and Text then goes into r.
TEST(XMLTree, GetRootDoesNotMoveTheCurrentElement)
{
    XMLTree tree;
    XMLTagPtr unnamed = tree.GetRoot();
    tree.StartElement("r", {});
    EXPECT_NE(tree.GetRoot(), unnamed);
    tree.Text("t");
    EXPECT_EQ(tree.GetRoot()->GetText(), "t");
}
