// An element node of the in-memory XML tree; text runs are anonymous child tags.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

namespace kelp {

class XMLTag;
class XMLTree;
struct XMLTagImpl;

// Name/value pairs in document order; a list taken from the parser may hold a name twice.
typedef std::vector<std::pair<std::string, std::string>> AttributeList;

// The tag pointer type of the whole library.
typedef boost::shared_ptr<XMLTag> XMLTagPtr;
typedef std::vector<XMLTagPtr> XMLTagList;

// Name of the first attribute that marks a text node.
extern const char textOnlyAttribute[];

// A handle over shared tag state: copying a handle shares the state. Parent and tree are
// back pointers that do not own; a parent owns its children. Not thread-safe.
class XMLTag {
public:
    typedef AttributeList::const_iterator AttributeIterator;
    typedef XMLTagList::const_iterator ChildIterator;

    XMLTag();
    XMLTag(const std::string &name, XMLTree *tree);
    ~XMLTag();

    void AddChild(XMLTagPtr child);
    XMLTagPtr AddChild(const std::string &name);

    XMLTag *GetParent() const;
    XMLTree *GetTree() const;
    // Sets the tree of this tag and of every descendant.
    void SetTree(XMLTree *tree);

    std::string GetName() const;
    void SetName(const std::string &name);

    // The own text when set; otherwise the last text node's text, which is then kept.
    std::string GetText() const;
    // Sets the own text and, on a named element, the first text node (made when missing).
    void SetText(const std::string &text);

    // First attribute of exactly that name; "" when there is none.
    std::string GetAttribute(const std::string &name) const;
    // Replaces the first attribute of that name, or appends the pair.
    void SetAttribute(const std::string &name, const std::string &value);
    void SetAttributes(const AttributeList &attributes);
    AttributeIterator AttributesBegin() const;
    AttributeIterator AttributesEnd() const;
    bool AttributesEmpty() const;

    ChildIterator ChildrenBegin() const;
    ChildIterator ChildrenEnd() const;
    bool ChildrenEmpty() const;

    // Empty name and a first attribute named "KELP_text_only".
    bool IsTextNode() const;

private:
    friend struct XMLTagImpl; // takes deep subtrees apart without recursion
    boost::shared_ptr<XMLTagImpl> impl_;
};

// Argument record for tag << XMLAttribute(name, value).
struct XMLAttribute {
    XMLAttribute(const std::string &name, const std::string &value);
    std::string name;
    std::string value;
};

// Argument record for tag << XMLTextAttr(text).
struct XMLTextAttr {
    explicit XMLTextAttr(const std::string &text);
    std::string text;
};

// Fluent building: each returns the tag it was given. The tag must not be null.
XMLTagPtr operator<<(XMLTagPtr tag, const XMLAttribute &attribute);
XMLTagPtr operator<<(XMLTagPtr tag, const XMLTextAttr &text);

} // namespace kelp
