#include "engine/resizer_record.h"

#include "engine/string_utils.h"

ResizerRecord::ResizerRecord(std::int32_t index, const char *path)
    : index(index), fileName(PathFileName(path))
{
}

ResizerRecord::~ResizerRecord()
{
    for (FIBITMAP *dib : {srcDib, thumbDib, fullDib})
        if (dib)
            FreeImage_Unload(dib);
}
