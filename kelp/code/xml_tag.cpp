/*
 * Implements tag handles over a shared XMLTagImpl that holds the name, own text, attributes,
 * children and the non-owning parent and tree pointers. Children are held by XMLTagPtr in
 * insertion order. Text runs are stored as children with an empty name whose first attribute is
 * textOnlyAttribute; SetText creates them, IsTextNode recognises them, and GetText reads them.
 * Deep structures are walked with explicit stacks and loops, in SetTree and in the impl
 * destructor, instead of recursion.
 */
#include "kelp/code/xml_tag.h"

#include <boost/make_shared.hpp>

namespace kelp {

// IsTextNode checks only this name; the value "true" that is stored with it is not tested.
const char textOnlyAttribute[] = "KELP_text_only";

struct XMLTagImpl {
    XMLTagImpl(const std::string &tagName, XMLTree *owner) : name(tagName), tree(owner) {}
    ~XMLTagImpl();

    std::string name;
    std::string text;
    AttributeList attributes;
    XMLTagList children;
    // Points at the XMLTag handle that AddChild was called on, not at its shared state.
    XMLTag *parent = nullptr;
    XMLTree *tree = nullptr;
};

// Releasing children one by one would recurse once per level, and a parsed document may be
// nested far deeper than the stack allows. Subtrees nobody else holds are taken apart here
// in a loop instead.
XMLTagImpl::~XMLTagImpl()
{
    // Emptying children first leaves nothing for the member's own destruction to recurse into.
    XMLTagList pending;
    pending.swap(children);
    while (!pending.empty()) {
        XMLTagPtr tag = std::move(pending.back());
        pending.pop_back();
        // Only a tag held by this list alone, whose state that one handle alone holds, is emptied
        // here: its children join pending, and it is destroyed childless when tag goes out of
        // scope. A subtree still held elsewhere is only released, so its other holder keeps it
        // whole.
        if (tag.use_count() == 1 && tag->impl_.use_count() == 1) {
            XMLTagList &grandChildren = tag->impl_->children;
            for (XMLTagPtr &child : grandChildren)
                pending.push_back(std::move(child));
            grandChildren.clear();
        }
    }
}

// Unnamed and without a tree; GetRoot sets the tree afterwards.
XMLTag::XMLTag() : impl_(boost::make_shared<XMLTagImpl>(std::string(), nullptr)) {}

XMLTag::XMLTag(const std::string &name, XMLTree *tree) : impl_(boost::make_shared<XMLTagImpl>(name, tree)) {}

XMLTag::~XMLTag() = default;

void XMLTag::AddChild(XMLTagPtr child)
{
    // Sets the tree only on the child itself; its descendants keep theirs, which SetTree updates
    // for a whole subtree.
    child->impl_->parent = this;
    child->impl_->tree = impl_->tree;
    impl_->children.push_back(std::move(child));
}

XMLTagPtr XMLTag::AddChild(const std::string &name)
{
    // The child gets this tag's tree from the start, and the caller shares it with the child list.
    XMLTagPtr child = boost::make_shared<XMLTag>(name, impl_->tree);
    child->impl_->parent = this;
    impl_->children.push_back(child);
    return child;
}

XMLTag *XMLTag::GetParent() const { return impl_->parent; }

XMLTree *XMLTag::GetTree() const { return impl_->tree; }

void XMLTag::SetTree(XMLTree *tree)
{
    // An explicit stack: subtrees can be deeper than the call stack.
    impl_->tree = tree;
    // Holds child lists still to visit, so each descendant is reached once whatever the depth.
    std::vector<const XMLTagList *> stack{&impl_->children};
    while (!stack.empty()) {
        const XMLTagList *list = stack.back();
        stack.pop_back();
        for (const XMLTagPtr &child : *list) {
            child->impl_->tree = tree;
            stack.push_back(&child->impl_->children);
        }
    }
}

std::string XMLTag::GetName() const { return impl_->name; }

void XMLTag::SetName(const std::string &name) { impl_->name = name; }

std::string XMLTag::GetText() const
{
    // Once the own text is non-empty it is returned as is and the children are not read again.
    if (impl_->text.empty()) {
        // Every text node is visited and the last one wins: text children "a" and "b" give "b".
        for (const XMLTagPtr &child : impl_->children)
            if (child->IsTextNode())
                impl_->text = child->GetText();
    }
    return impl_->text;
}

void XMLTag::SetText(const std::string &text)
{
    impl_->text = text;
    // Text nodes stop here, so a text node's SetText never recurses. SetText("") clears only the
    // own text, after which GetText falls back to the last text node.
    if (impl_->name.empty() || text.empty())
        return;
    for (const XMLTagPtr &child : impl_->children) {
        if (child->IsTextNode()) {
            child->SetText(text);
            return;
        }
    }
    // The marker is set before SetText, so the node counts as a text node and takes the early
    // return above.
    XMLTagPtr textNode = boost::make_shared<XMLTag>(std::string(), impl_->tree);
    textNode->SetAttribute(textOnlyAttribute, "true");
    textNode->SetText(text);
    AddChild(textNode);
}

std::string XMLTag::GetAttribute(const std::string &name) const
{
    // Linear search; only the first pair of a repeated name is ever returned.
    for (const auto &attribute : impl_->attributes)
        if (attribute.first == name)
            return attribute.second;
    return std::string();
}

void XMLTag::SetAttribute(const std::string &name, const std::string &value)
{
    for (auto &attribute : impl_->attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    impl_->attributes.emplace_back(name, value);
}

// Replaces the whole list; on a text node this removes the marker unless the new list begins with
// it.
void XMLTag::SetAttributes(const AttributeList &attributes) { impl_->attributes = attributes; }

XMLTag::AttributeIterator XMLTag::AttributesBegin() const { return impl_->attributes.begin(); }

XMLTag::AttributeIterator XMLTag::AttributesEnd() const { return impl_->attributes.end(); }

bool XMLTag::AttributesEmpty() const { return impl_->attributes.empty(); }

XMLTag::ChildIterator XMLTag::ChildrenBegin() const { return impl_->children.begin(); }

XMLTag::ChildIterator XMLTag::ChildrenEnd() const { return impl_->children.end(); }

bool XMLTag::ChildrenEmpty() const { return impl_->children.empty(); }

bool XMLTag::IsTextNode() const
{
    // The marker must come first: a text node given other attributes before it stops counting as
    // one.
    return impl_->name.empty() && !impl_->attributes.empty()
           && impl_->attributes.front().first == textOnlyAttribute;
}

XMLAttribute::XMLAttribute(const std::string &attributeName, const std::string &attributeValue)
    : name(attributeName), value(attributeValue)
{}

XMLTextAttr::XMLTextAttr(const std::string &textValue) : text(textValue) {}

XMLTagPtr operator<<(XMLTagPtr tag, const XMLAttribute &attribute)
{
    // The handle is taken and returned by value, so the caller's tag is the one changed and
    // returned.
    tag->SetAttribute(attribute.name, attribute.value);
    return tag;
}

XMLTagPtr operator<<(XMLTagPtr tag, const XMLTextAttr &text)
{
    tag->SetText(text.text);
    return tag;
}

} // namespace kelp
