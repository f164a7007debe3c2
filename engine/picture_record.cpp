#include "engine/picture_record.h"

#include "engine/string_utils.h"

namespace {

// The fixed parts of the output names, built once for the process.
struct OutputNameParts {
    const std::string imagesFolder = "images/";
    const std::string thumbnailsFolder = "thumbnails/";
    const std::string pagePrefix = "page_";
    const std::string pageExtension = ".html";
};

const OutputNameParts &Parts()
{
    static const OutputNameParts parts;
    return parts;
}

} // namespace

PictureRecord::PictureRecord(const std::string &fullPath)
    : sourcePath(fullPath)
    , fileName(PathFileName(fullPath))
    , imageName(Parts().imagesFolder + fileName)
    , thumbName(Parts().thumbnailsFolder + fileName)
    , pageName(Parts().pagePrefix + PathFileTitle(fileName) + Parts().pageExtension)
{
}
