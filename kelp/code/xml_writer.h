// Writes tags and trees in the program's XML form: one tag or text run per line, no
// indentation, values and texts escaped, names never.
#pragma once

#include "kelp/code/xml_ofstream.h"
#include "kelp/code/xml_tag.h"
#include "kelp/code/xml_tree.h"

namespace kelp {

// The tag and everything below it. Works without recursion, so any depth can be written.
xml_ofstream &operator<<(xml_ofstream &out, const XMLTag &tag);
// The declaration line, then the root (an empty tree gets an unnamed root).
xml_ofstream &operator<<(xml_ofstream &out, XMLTree &tree);

} // namespace kelp
