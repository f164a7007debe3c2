// One picture in flight during a run: the loaded picture and what its worker made of it.
// The run creates it and fills srcDib, one TResizer fills the rest while it runs, and the run
// reads and destroys it in the worker's termination handler; no lock guards it.
#pragma once

#include <cstdint>
#include <string>

#include <FreeImage.h>

struct ResizerRecord {
    ResizerRecord(std::int32_t index, const char *path);
    // Frees the bitmaps it holds.
    ~ResizerRecord();
    // Frees the bitmaps now, for a record that lives on a while after its picture is saved.
    void FreeBitmaps();
    ResizerRecord(const ResizerRecord &) = delete;
    ResizerRecord &operator=(const ResizerRecord &) = delete;

    std::int32_t index;   // position of the picture in the project's list
    std::string fileName; // the picture's file name, for log lines
    std::uint32_t fullWidth = 0;
    std::uint32_t fullHeight = 0;
    std::uint32_t thumbWidth = 0;
    std::uint32_t thumbHeight = 0;
    bool ok = true;               // cleared when the worker fails
    FIBITMAP *srcDib = nullptr;   // the loaded picture, owned
    FIBITMAP *thumbDib = nullptr; // the thumbnail, owned
    FIBITMAP *fullDib = nullptr;  // the rescaled picture, owned; null when the picture fits
};
