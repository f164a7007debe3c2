// Lays BMP files out again in the forms this build of FreeImage reads right, and refuses the ones
// it would show wrongly. Works on bytes only (the caller reads the file); callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bmp_rewrite {

// A file header, the largest info header (124 bytes) and the largest palette: enough of the
// start of a file to plan how it is read.
constexpr std::size_t kStartBytes = 14 + 124 + 256 * 4;

enum class Action {
    Load,    // the library reads the file as it is
    Refuse,  // damaged, or in a form the library would show in wrong colours
    Rewrite, // the library reads `head` followed by the rewritten pixel data
};

enum class Pixels {
    Copy,         // the pixel data as it is
    MendRle,      // run-length data whose last row ends in end-of-line, ended by end-of-bitmap there
    ExpandToBgra, // bit-field pixels expanded by their masks to 32-bit blue, green, red, alpha
};

struct Plan {
    Action action = Action::Load;
    std::string head;             // file header, 40-byte info header, masks, palette
    std::uint64_t pixelsAt = 0;   // where the pixel data starts in the file
    std::uint64_t pixelBytes = 0; // how many of its bytes to read
    Pixels pixels = Pixels::Copy;
    // Whether a 32-bit picture's fourth byte is alpha, as the header declares it; nothing when the
    // header cannot say (the 40-byte header without an alpha mask).
    std::optional<bool> alpha;
    // The picture's shape, for the pixel rewrite.
    std::uint32_t width = 0, rows = 0;
    unsigned bpp = 0;
    std::uint32_t masks[4] = {}; // red, green, blue, alpha
};

// How to read a BMP whose first bytes (kStartBytes of them, or all of a shorter file) are `start`
// and whose size is `fileBytes`. A file that is no BMP, or whose header the library judges
// itself, is to be loaded as it is.
Plan PlanReading(const std::string &start, std::uint64_t fileBytes);

// The file for the library to read, from `bytes`: `plan.head` followed by the `plan.pixelBytes`
// bytes of pixel data read from `plan.pixelsAt`, which are rewritten as the plan says.
std::string RewritePixels(const Plan &plan, std::string bytes);

} // namespace bmp_rewrite
