/*
 * Opens the text-mode file buffer for reading; success clears earlier state bits, failure sets
 * failbit.
 */
#include "kelp/code/xml_ifstream.h"

namespace kelp {

xml_ifstream::xml_ifstream() : std::istream(&file_) {}

xml_ifstream::~xml_ifstream() = default;

void xml_ifstream::open(const char *path)
{
    if (file_.open(path, std::ios_base::in))
        clear();
    else
        setstate(std::ios_base::failbit);
}

} // namespace kelp
