// A document as a tag tree: built from parser events, filled by savers, written by the writer.
#pragma once

#include "kelp/code/element_handler_base.h"
#include "kelp/code/xml_tag.h"

#include <boost/core/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

namespace kelp {

struct XMLTreeImpl;

// Tags keep a pointer to their tree, so a tree is not copied. Used on one thread.
class XMLTree : public ElementHandlerBase, private boost::noncopyable {
public:
    XMLTree();
    ~XMLTree();

    // The root; a tree without one first gets an unnamed, empty root.
    XMLTagPtr GetRoot();

    void StartElement(const std::string &name, const AttributeList &attributes) override;
    void EndElement(const std::string &name) override;
    void Text(const std::string &text) override;

private:
    boost::shared_ptr<XMLTreeImpl> impl_;
};

} // namespace kelp
