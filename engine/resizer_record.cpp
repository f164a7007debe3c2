/*
 * Frees a record's bitmaps on demand or at destruction.
 */
#include "engine/resizer_record.h"

#include "engine/string_utils.h"

#include <utility>

ResizerRecord::ResizerRecord(std::int32_t index, const char *path)
    : index(index), fileName(PathFileName(path))
{}

ResizerRecord::~ResizerRecord() { FreeBitmaps(); }

void ResizerRecord::FreeBitmaps()
{
    // Each pointer is nulled as it is unloaded, so the destructor after FreeBitmaps unloads
    // nothing twice.
    for (FIBITMAP **dib : {&srcDib, &thumbDib, &fullDib})
        if (*dib)
            FreeImage_Unload(std::exchange(*dib, nullptr));
}
