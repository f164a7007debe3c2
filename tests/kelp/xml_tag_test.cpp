/*
 * Checks XMLTag as a shared handle: copies of a tag share one name, attribute list, text and child
 * list, so an edit through one is seen through all. An element's text lives in child text nodes,
 * which are unnamed tags whose first attribute is KELP_text_only. GetText reads the last such
 * child and caches the result until an empty SetText drops the cache, while SetText writes only
 * into the first text node. Attributes keep insertion order, and lookups stop at the first match.
 */
#include "kelp/code/xml_tag.h"
#include "kelp/code/xml_tree.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <iterator>

using kelp::AttributeList;
using kelp::XMLAttribute;
using kelp::XMLTag;
using kelp::XMLTagPtr;
using kelp::XMLTextAttr;

namespace {

// A text node as the tree builder makes one.
XMLTagPtr textNode(const std::string &text)
{
    XMLTagPtr node = boost::make_shared<XMLTag>();
    node->SetAttribute("KELP_text_only", "true");
    node->SetText(text);
    return node;
}

// Makes a named element with a null tree pointer; it gets a tree only from SetTree or when a
// parent with a tree adopts it.
XMLTagPtr element(const std::string &name) { return boost::make_shared<XMLTag>(name, nullptr); }

// Copies the child handles so a test can compare count and order in one vector. The copies point
// at the same tags, so edits through them reach the tree.
std::vector<XMLTagPtr> children(const XMLTagPtr &tag)
{
    return std::vector<XMLTagPtr>(tag->ChildrenBegin(), tag->ChildrenEnd());
}

// Copies the attributes in stored order, so a whole list, duplicates included, can be compared
// against an AttributeList literal.
AttributeList attributes(const XMLTagPtr &tag)
{
    return AttributeList(tag->AttributesBegin(), tag->AttributesEnd());
}

} // namespace

TEST(XMLTag, StartsEmpty)
{
    XMLTag tag;
    EXPECT_EQ(tag.GetName(), "");
    EXPECT_EQ(tag.GetText(), "");
    EXPECT_TRUE(tag.AttributesEmpty());
    EXPECT_TRUE(tag.ChildrenEmpty());
    EXPECT_EQ(tag.GetParent(), nullptr);
    EXPECT_EQ(tag.GetTree(), nullptr);
}

// Copy-assigning an XMLTag copies the handle, not the data. A rename and a new attribute made
// through second therefore show up through first.
TEST(XMLTag, CopiedHandlesShareState)
{
    XMLTag first("a", nullptr);
    XMLTag second = first;
    second.SetName("b");
    second.SetAttribute("x", "1");
    EXPECT_EQ(first.GetName(), "b");
    EXPECT_EQ(first.GetAttribute("x"), "1");
}

// GetText looks for the last text node and skips element children, so "second" wins over "first".
// That value is then cached, and a text node added later is not seen until the cache is cleared.
TEST(XMLTag, LastOfTwoTextNodesWinsAndStaysCached)
{
    XMLTagPtr e = element("e");
    e->AddChild(textNode("first"));
    e->AddChild(element("child"));
    e->AddChild(textNode("second"));
    EXPECT_EQ(e->GetText(), "second");
    e->AddChild(textNode("third"));
    EXPECT_EQ(e->GetText(), "second");
}

// Editing a text node directly leaves the parent's cache stale. SetText("") on the parent only
// drops that cache: no child is removed, the node keeps "changed", and the next GetText reads the
// node again.
TEST(XMLTag, EmptySetTextClearsTheCacheButNotTheTextNode)
{
    XMLTagPtr e = element("e");
    XMLTagPtr node = textNode("old");
    e->AddChild(node);
    EXPECT_EQ(e->GetText(), "old");
    node->SetText("changed");
    EXPECT_EQ(e->GetText(), "old"); // cached
    e->SetText("");
    EXPECT_EQ(node->GetText(), "changed");
    EXPECT_EQ(children(e).size(), 1u);
    EXPECT_EQ(e->GetText(), "changed");
}

// With two text nodes, SetText writes into the first one only and caches "n". GetText then gives
// "n" even though the last node still holds "b".
TEST(XMLTag, SetTextChangesOnlyTheFirstTextNode)
{
    XMLTagPtr e = element("e");
    XMLTagPtr first = textNode("a");
    XMLTagPtr second = textNode("b");
    e->AddChild(first);
    e->AddChild(second);
    e->SetText("n");
    EXPECT_EQ(first->GetText(), "n");
    EXPECT_EQ(second->GetText(), "b");
    EXPECT_EQ(e->GetText(), "n");
    EXPECT_EQ(children(e).size(), 2u);
}

// A named element with no children gets exactly one new text node, with the marker attribute, the
// element as parent and the element's tree. A second SetText reuses that node instead of adding
// another.
TEST(XMLTag, SetTextOnChildlessElementAddsExactlyOneTextNode)
{
    kelp::XMLTree tree;
    XMLTagPtr e = boost::make_shared<XMLTag>("e", &tree);
    e->SetText("x");
    ASSERT_EQ(children(e).size(), 1u);
    XMLTagPtr node = children(e)[0];
    EXPECT_EQ(node->GetName(), "");
    EXPECT_EQ(attributes(node), (AttributeList{{"KELP_text_only", "true"}}));
    EXPECT_EQ(node->GetText(), "x");
    EXPECT_TRUE(node->ChildrenEmpty());
    EXPECT_EQ(node->GetParent(), e.get());
    EXPECT_EQ(node->GetTree(), &tree);

    e->SetText("y");
    ASSERT_EQ(children(e).size(), 1u);
    EXPECT_EQ(node->GetText(), "y");
}

// While the name is empty, SetText keeps the text on the tag itself and adds no child, even though
// this tag has no marker attribute.
TEST(XMLTag, SetTextOnUnnamedTagOnlySetsItsOwnText)
{
    XMLTag tag;
    tag.SetText("x");
    EXPECT_TRUE(tag.ChildrenEmpty());
    EXPECT_EQ(tag.GetText(), "x");
}

// Setting a name that already exists overwrites its value in place, so a stays first; only a name
// not seen before is appended.
TEST(XMLTag, SetAttributeKeepsPlaceAndAppendsNewNames)
{
    XMLTagPtr tag = element("t");
    tag->SetAttribute("a", "1");
    tag->SetAttribute("b", "2");
    tag->SetAttribute("a", "3");
    EXPECT_EQ(attributes(tag), (AttributeList{{"a", "3"}, {"b", "2"}}));
}

// SetAttributes stores duplicates as given. GetAttribute and SetAttribute both act on the first
// match only, so the later x=2 entry stays untouched.
TEST(XMLTag, DuplicateNamesOnlyTheFirstIsSeen)
{
    XMLTagPtr tag = element("t");
    tag->SetAttributes({{"x", "1"}, {"y", "0"}, {"x", "2"}});
    EXPECT_EQ(tag->GetAttribute("x"), "1");
    tag->SetAttribute("x", "9");
    EXPECT_EQ(attributes(tag), (AttributeList{{"x", "9"}, {"y", "0"}, {"x", "2"}}));
}

// SetAttributes drops every earlier attribute, and a name that is missing reads back as the empty
// string.
TEST(XMLTag, SetAttributesReplacesTheWholeList)
{
    XMLTagPtr tag = element("t");
    tag->SetAttribute("old", "1");
    tag->SetAttributes({{"new", "2"}});
    EXPECT_EQ(attributes(tag), (AttributeList{{"new", "2"}}));
    EXPECT_EQ(tag->GetAttribute("old"), "");
}

TEST(XMLTag, GetAttributeIsCaseSensitive)
{
    XMLTagPtr tag = element("t");
    tag->SetAttribute("Path", "x");
    EXPECT_EQ(tag->GetAttribute("path"), "");
    EXPECT_EQ(tag->GetAttribute("Path"), "x");
    EXPECT_EQ(tag->GetAttribute("absent"), "");
}

// One case of the text-node rule: the tag's name, its attributes in order, and whether IsTextNode
// should hold.
struct TextNodeRow {
    const char *description;
    std::string name;
    AttributeList attributes;
    bool isTextNode;
};

class TextNodeTest : public testing::TestWithParam<TextNodeRow> {};

// A tag counts as a text node only when its name is empty and its first attribute is named exactly
// KELP_text_only; the value does not matter. The rows vary the name, the position of that
// attribute and its case.
TEST_P(TextNodeTest, RecognisedByEmptyNameAndFirstAttribute)
{
    const TextNodeRow &row = GetParam();
    XMLTagPtr tag = boost::make_shared<XMLTag>(row.name, nullptr);
    tag->SetAttributes(row.attributes);
    tag->SetText("t");
    EXPECT_EQ(tag->IsTextNode(), row.isTextNode);

    // A parent's text comes from text nodes only.
    XMLTagPtr parent = element("p");
    parent->AddChild(tag);
    // When the tag is not a text node, the parent finds no text child and reports empty text,
    // although the tag itself holds "t".
    EXPECT_EQ(parent->GetText(), row.isTextNode ? "t" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TextNodeTest,
    testing::Values(TextNodeRow{"text_node", "", {{"KELP_text_only", "true"}}, true},
                    TextNodeRow{"any_value_counts", "", {{"KELP_text_only", "no"}, {"z", "1"}}, true},
                    TextNodeRow{"named_is_an_element", "n", {{"KELP_text_only", "true"}}, false},
                    TextNodeRow{"marker_not_first", "", {{"a", "1"}, {"KELP_text_only", "true"}}, false},
                    TextNodeRow{"no_attributes", "", {}, false},
                    TextNodeRow{"marker_case_differs", "", {{"kelp_text_only", "true"}}, false}),
    [](const testing::TestParamInfo<TextNodeRow> &info) { return std::string(info.param.description); });

// AddChild sets the child's parent and tree but goes no further down, so grandChild keeps treeB
// after child moves to treeA. SetTree, by contrast, reaches every descendant.
TEST(XMLTag, AddChildGivesTheTreeToTheChildOnly)
{
    kelp::XMLTree treeA;
    kelp::XMLTree treeB;
    XMLTagPtr parent = boost::make_shared<XMLTag>("p", &treeA);
    XMLTagPtr child = boost::make_shared<XMLTag>("c", &treeB);
    XMLTagPtr grandChild = child->AddChild("g");
    EXPECT_EQ(grandChild->GetTree(), &treeB);

    parent->AddChild(child);
    EXPECT_EQ(child->GetParent(), parent.get());
    EXPECT_EQ(child->GetTree(), &treeA);
    EXPECT_EQ(grandChild->GetTree(), &treeB);

    parent->SetTree(&treeB);
    EXPECT_EQ(parent->GetTree(), &treeB);
    EXPECT_EQ(child->GetTree(), &treeB);
    EXPECT_EQ(grandChild->GetTree(), &treeB);
}

// AddChild by name creates an element with no attributes, appends it after the earlier children
// and returns it with parent and tree already set.
TEST(XMLTag, AddChildByNameAppendsInOrder)
{
    kelp::XMLTree tree;
    XMLTagPtr parent = boost::make_shared<XMLTag>("p", &tree);
    XMLTagPtr a = parent->AddChild("a");
    XMLTagPtr b = parent->AddChild("b");
    ASSERT_EQ(children(parent), (std::vector<XMLTagPtr>{a, b}));
    EXPECT_EQ(b->GetName(), "b");
    EXPECT_EQ(b->GetParent(), parent.get());
    EXPECT_EQ(b->GetTree(), &tree);
    EXPECT_TRUE(b->AttributesEmpty());
}

// operator<< on an XMLTagPtr applies each attribute or text and returns the same pointer, so the
// chain ends on the tag that AddChild created. The repeated path replaces its earlier value in
// place, and XMLTextAttr goes through SetText, which adds the one text child.
TEST(XMLTag, FluentChainSetsAttributesInChainOrderAndText)
{
    XMLTagPtr root = element("root");
    XMLTagPtr result = root->AddChild("startup_folder")
                       << XMLAttribute("path", "") << XMLAttribute("recurse", "false")
                       << XMLAttribute("path", "/p/") << XMLTextAttr("hello");
    ASSERT_EQ(children(root).size(), 1u);
    EXPECT_EQ(result, children(root)[0]);
    EXPECT_EQ(attributes(result), (AttributeList{{"path", "/p/"}, {"recurse", "false"}}));
    EXPECT_EQ(result->GetText(), "hello");
    EXPECT_EQ(children(result).size(), 1u);
}

// Children are held by shared pointer, so a handle kept outside the scope keeps the child and its
// own children alive after the parent is destroyed.
TEST(XMLTag, ChildKeepsLivingWhenHeldAfterItsParentGoes)
{
    XMLTagPtr child;
    {
        XMLTagPtr parent = element("p");
        child = parent->AddChild("c");
        child->AddChild("g");
    }
    EXPECT_EQ(child->GetName(), "c");
    ASSERT_FALSE(child->ChildrenEmpty());
    EXPECT_EQ((*child->ChildrenBegin())->GetName(), "g");
}

// Copy-assigning *child into copy makes copy share the child's state. The subtree two levels below
// it stays reachable after the parent and child pointers go out of scope.
TEST(XMLTag, SubtreeHeldThroughACopiedHandleSurvivesItsParent)
{
    XMLTag copy;
    {
        XMLTagPtr parent = element("p");
        XMLTagPtr child = parent->AddChild("c");
        child->AddChild("g")->AddChild("h");
        copy = *child;
    }
    ASSERT_FALSE(copy.ChildrenEmpty());
    XMLTagPtr g = *copy.ChildrenBegin();
    EXPECT_EQ(g->GetName(), "g");
    ASSERT_FALSE(g->ChildrenEmpty());
    EXPECT_EQ((*g->ChildrenBegin())->GetName(), "h");
}
