/*
 * Builds a picture record's output names from its source path and copies the decoded bitmap's
 * three caption tags into captions 1 to 3, counting up from mdComment in kCaptionTags order.
 */
#include "engine/picture_record.h"

#include <optional>
#include <utility>

#include "engine/picture_library.h"
#include "engine/string_utils.h"

// Every output name comes from fileName, so two sources whose PathFileName is the same get the
// same image, thumbnail and page names.
PictureRecord::PictureRecord(const std::string &fullPath)
    : sourcePath(fullPath),
      fileName(PathFileName(fullPath)),
      imageName("images/" + fileName),
      thumbName("thumbnails/" + fileName),
      pageName("page_" + PathFileTitle(fileName) + ".html")
{}

void ReadMetadataCaptions(FIBITMAP *bitmap, PictureRecord &picture)
{
    if (!bitmap)
        return;
    // The tags come in the order of their caption types, from the comment (1) on.
    int caption = mdComment;
    for (const PictureLibrary::CaptionTag &tag : PictureLibrary::kCaptionTags) {
        if (std::optional<std::string> text = PictureLibrary::ReadCaptionTag(bitmap, tag.model, tag.key))
            picture.captions[static_cast<std::size_t>(caption)] = std::move(*text);
        // Advanced even when the tag is absent, so the IPTC tag still lands in caption 3 when the
        // comment is missing.
        ++caption;
    }
}
