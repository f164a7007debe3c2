#include "engine/picture_library.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <mutex>

#include "engine/string_utils.h"

namespace {

void DLL_CALLCONV ReportLibraryMessage(FREE_IMAGE_FORMAT format, const char *message)
{
    // The library never prints on its own; its complaints only help a developer reading stderr.
    const char *name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
    std::clog << "FreeImage" << (name ? " (" : "") << (name ? name : "") << (name ? ")" : "")
              << ": " << (message ? message : "") << '\n';
}

bool IsValidUtf8(const std::string &bytes)
{
    std::uint32_t c;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = DecodeUtf8(bytes, i, c);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

struct TagDeleter {
    void operator()(FITAG *tag) const { FreeImage_DeleteTag(tag); }
};

} // namespace

void PictureLibrary::Initialise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_SetOutputMessage(ReportLibraryMessage);
        // The run's workers are new threads, one per picture, and glibc gives threads malloc
        // arenas of their own, each keeping the freed scaling buffers of its last picture: tens
        // of megabytes in all. One arena bounds what is kept, and freed blocks are still reused,
        // which costs far less here than faulting in fresh pages for every picture.
        mallopt(M_ARENA_MAX, 1);
    });
}

bool PictureLibrary::IsAcceptedFormat(FREE_IMAGE_FORMAT format)
{
    switch (format) {
    case FIF_BMP:
    case FIF_ICO:
    case FIF_JPEG:
    case FIF_PNG:
    case FIF_GIF:
    case FIF_TIFF:
    case FIF_TARGA:
    case FIF_WEBP:
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return true;
    default:
        return false;
    }
}

std::optional<std::string> PictureLibrary::ReadCaptionTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model,
                                                          const char *key)
{
    FITAG *tag = nullptr;
    if (!bitmap || !FreeImage_GetMetadata(model, bitmap, key, &tag) || !tag)
        return std::nullopt;
    const auto *value = static_cast<const char *>(FreeImage_GetTagValue(tag));
    if (!value)
        return std::string();
    // The value buffer holds the tag's length in bytes; some writers count the NUL, some do not.
    const std::size_t limit = std::min<std::size_t>(FreeImage_GetTagCount(tag), FreeImage_GetTagLength(tag));
    return ToUtf8(std::string(value, strnlen(value, limit)));
}

bool PictureLibrary::WriteCaptionTag(FIBITMAP *bitmap, FREE_IMAGE_MDMODEL model, const char *key,
                                     const std::string &text)
{
    std::unique_ptr<FITAG, TagDeleter> tag(FreeImage_CreateTag());
    if (!bitmap || !tag)
        return false;
    // Stored with its NUL, as the library's own readers store ASCII tags.
    const auto size = static_cast<DWORD>(text.size() + 1);
    return FreeImage_SetTagKey(tag.get(), key) && FreeImage_SetTagType(tag.get(), FIDT_ASCII)
        && FreeImage_SetTagCount(tag.get(), size) && FreeImage_SetTagLength(tag.get(), size)
        && FreeImage_SetTagValue(tag.get(), text.c_str())
        && FreeImage_SetMetadata(model, bitmap, key, tag.get());
}

std::string PictureLibrary::ToUtf8(const std::string &bytes)
{
    if (IsValidUtf8(bytes))
        return bytes;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return text;
}
