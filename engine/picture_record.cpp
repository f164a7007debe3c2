#include "engine/picture_record.h"

#include "engine/string_utils.h"

PictureRecord::PictureRecord(const std::string &fullPath)
    : sourcePath(fullPath)
    , fileName(PathFileName(fullPath))
    , imageName("images/" + fileName)
    , thumbName("thumbnails/" + fileName)
    , pageName("page_" + PathFileTitle(fileName) + ".html")
{
}
