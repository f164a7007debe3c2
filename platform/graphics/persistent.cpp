/*
 * Runs the default assignment handshake, where any pair of classes that cannot copy ends in an
 * EConvertError naming both.
 */
#include "platform/graphics/persistent.h"

namespace platform {

void TPersistent::Assign(const TPersistent *source)
{
    if (source == nullptr)
        AssignError(nullptr);
    // A null source has already thrown.
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent *dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent *source) const
{
    const std::string from = source ? source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

} // namespace platform
