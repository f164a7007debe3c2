/*
 * Thin wrappers that forward enter and leave to the held recursive mutex.
 */
#include "kelp/code/critical_section.h"

namespace kelp {

void critical_section::enter() { mutex_.lock(); }

void critical_section::leave() { mutex_.unlock(); }

} // namespace kelp
