// One picture of the project and the source of its caption.
// Records are shared through boost::shared_ptr and used on the user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

struct FIBITMAP;

// Where a picture's caption comes from; the number is what a project file stores.
enum MetadataType : std::uint8_t {
    mdNone = 0,       // no caption
    mdComment = 1,    // the picture's metadata comment
    mdExif = 2,       // the EXIF image description
    mdIptc = 3,       // the IPTC caption
    mdCustom = 4,     // the user's own text
    mdAutodetect = 5, // the first non-empty of comment, EXIF and IPTC
};

struct PictureRecord {
    explicit PictureRecord(const std::string &fullPath);

    // Included (ticked) and found by the latest folder scan.
    bool IsSelected() const { return included && present; }

    std::int32_t index = 0;
    std::string sourcePath;
    bool known = false;
    bool present = false;
    bool included = true;
    MetadataType captionType = mdNone;
    std::array<std::string, 6> captions; // indexed by MetadataType; 0 and 5 stay empty
    // Output names, relative to the output folder; computed once from sourcePath.
    std::string fileName;
    std::string imageName;
    std::string thumbName;
    std::string pageName;
    std::uint32_t fullWidth = 0;
    std::uint32_t fullHeight = 0;
    std::uint32_t thumbWidth = 0;
    std::uint32_t thumbHeight = 0;
    bool processedOk = true;
};

using PictureRecordPtr = boost::shared_ptr<PictureRecord>;

// Copies the "Comment", EXIF "ImageDescription" and IPTC caption tags of a decoded picture into
// captions 1, 2 and 3 (as UTF-8); a tag that is absent leaves its caption as it was. Null does nothing.
void ReadMetadataCaptions(FIBITMAP *bitmap, PictureRecord &picture);
