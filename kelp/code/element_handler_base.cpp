/*
 * Default empty bodies let handlers ignore processing instructions and character data.
 */
#include "kelp/code/element_handler_base.h"

namespace kelp {

void ElementHandlerBase::ProcessingInstruction(const std::string &, const AttributeList &) {}

void ElementHandlerBase::CData(const std::string &) {}

} // namespace kelp
