/*
 * Builds an XMLTag tree from the parser's element and text events, with current as a raw pointer
 * to the innermost open element. StartElement attaches each new tag under current, or makes it the
 * root when none is open, and EndElement climbs back to the parent.
 */
#include "kelp/code/xml_tree.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace kelp {

struct XMLTreeImpl {
    XMLTagPtr root;
    XMLTag *current = nullptr;
};

XMLTree::XMLTree() : impl_(boost::make_shared<XMLTreeImpl>()) {}

XMLTree::~XMLTree() = default;

XMLTagPtr XMLTree::GetRoot()
{
    if (!impl_->root) {
        impl_->root = boost::make_shared<XMLTag>();
        // An unnamed, empty root is made only on demand and tied to this tree.
        impl_->root->SetTree(this);
    }
    return impl_->root;
}

void XMLTree::StartElement(const std::string &name, const AttributeList &attributes)
{
    XMLTagPtr tag = boost::make_shared<XMLTag>(name, this);
    tag->SetAttributes(attributes);
    if (impl_->current)
        impl_->current->AddChild(tag);
    else
        impl_->root = tag;
    impl_->current = tag.get();
}

void XMLTree::EndElement(const std::string &name)
{
    // Moves up only when the name matches the innermost open element; the root's parent is null,
    // so closing the root leaves nothing open.
    if (impl_->current && impl_->current->GetName() == name)
        impl_->current = impl_->current->GetParent();
}

void XMLTree::Text(const std::string &text)
{
    // Text outside any element is dropped.
    if (!impl_->current)
        return;
    // Only these three count as blank here: a run holding a carriage return is kept.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; }))
        return;
    XMLTagPtr textNode = boost::make_shared<XMLTag>(std::string(), this);
    textNode->SetAttribute(textOnlyAttribute, "true");
    textNode->SetText(text);
    impl_->current->AddChild(textNode);
}

} // namespace kelp
