// The parser's callback interface. Arguments are valid only during a call.
#pragma once

#include "kelp/code/xml_tag.h"

#include <string>

namespace kelp {

class ElementHandlerBase {
public:
    virtual void StartElement(const std::string &name, const AttributeList &attributes) = 0;
    virtual void EndElement(const std::string &name) = 0;
    virtual void Text(const std::string &text) = 0;
    virtual void ProcessingInstruction(const std::string &target, const AttributeList &attributes);
    virtual void CData(const std::string &text);

protected:
    // Handlers are never deleted through this interface.
    ~ElementHandlerBase() = default;
};

} // namespace kelp
