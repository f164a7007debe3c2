// The walk over a JPEG's markers, on byte strings laid out by hand.
#include "engine/jpeg_markers.h"

#include "bytes_reader.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The walk over a byte string read as the picture file.
JpegWalk WalkBytes(const std::string &bytes)
{
    BytesReader reader(bytes);
    return WalkJpegMarkers(reader, bytes.size());
}

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// A marker segment: 0xFF, the code, the length (its two bytes and the payload), the payload.
std::string Segment(int code, const std::string &payload)
{
    const std::size_t length = payload.size() + 2;
    return Bytes({0xFF, code, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)}) + payload;
}

const std::string kStart = Bytes({0xFF, 0xD8});
const std::string kEnd = Bytes({0xFF, 0xD9});
// A frame of one 8 x 8 component, and a scan of it with a few bytes of coded data.
const std::string kFrame = Segment(0xC2, Bytes({8, 0, 8, 0, 8, 1, 1, 0x11, 0}));
const std::string kScan = Segment(0xDA, Bytes({1, 1, 0, 0, 0, 0})) + Bytes({0x12, 0x34, 0x56});

std::string Repeat(const std::string &piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string Scans(int count) { return Repeat(kScan, count); }

// The scans, each behind a marker the library does not know, whose length would cover the scan.
std::string ScansBehindUnknownMarker(int code, int count)
{
    const std::string hidden = Bytes({0xFF, code, 0, static_cast<int>(kScan.size() + 2)}) + kScan;
    return Repeat(hidden, count);
}

std::string Comments(int count, const std::string &text = "x") { return Repeat(Segment(0xFE, text), count); }

// An EXIF segment holding a thumbnail: a whole JPEG, end of image included.
const std::string kExifWithThumbnail =
    Segment(0xE1, std::string("Exif\0\0", 6) + kStart + kFrame + Scans(2) + kEnd);

struct WalkCase {
    const char *name;
    std::string bytes;
    JpegMarkers expected;
};

const WalkCase kWalks[] = {
    {"progressive_picture",
     kStart + Segment(0xE0, "JFIF") + Segment(0xDB, std::string(65, '\1')) + kFrame
         + Segment(0xC4, std::string(17, '\0')) + Scans(10) + kEnd,
     JpegMarkers::Readable},
    {"hundred_scans", kStart + kFrame + Scans(100) + kEnd, JpegMarkers::Readable},
    {"hundred_and_one_scans", kStart + kFrame + Scans(101) + kEnd, JpegMarkers::TooManyScans},
    {"hundred_and_one_scans_without_an_end", kStart + kFrame + Scans(101), JpegMarkers::TooManyScans},
    {"scans_after_the_end_of_image", kStart + kFrame + Scans(1) + kEnd + Scans(200), JpegMarkers::Readable},
    {"scans_inside_a_comment", kStart + Segment(0xFE, Scans(200)) + kFrame + Scans(1) + kEnd,
     JpegMarkers::Readable},
    {"end_of_image_inside_an_exif_thumbnail", kStart + kExifWithThumbnail + kFrame + Scans(101) + kEnd,
     JpegMarkers::TooManyScans},
    // The library reads a kept segment or DNL of length 0 or 1 as empty and reads on after it.
    {"app1_of_length_0", kStart + kFrame + Bytes({0xFF, 0xE1, 0, 0}) + Scans(101) + kEnd,
     JpegMarkers::TooManyScans},
    {"comment_of_length_1", kStart + kFrame + Bytes({0xFF, 0xFE, 0, 1}) + Scans(101) + kEnd,
     JpegMarkers::TooManyScans},
    {"app15_of_length_1", kStart + kFrame + Bytes({0xFF, 0xEF, 0, 1}) + Scans(101) + kEnd,
     JpegMarkers::TooManyScans},
    {"dnl_of_length_0", kStart + kFrame + Scans(1) + Bytes({0xFF, 0xDC, 0, 0}) + Scans(100) + kEnd,
     JpegMarkers::TooManyScans},
    // A marker the library does not know is only its two bytes: what would be its segment is read.
    {"marker_0x02", kStart + kFrame + ScansBehindUnknownMarker(0x02, 101) + kEnd, JpegMarkers::TooManyScans},
    {"marker_0xbf", kStart + kFrame + ScansBehindUnknownMarker(0xBF, 101) + kEnd, JpegMarkers::TooManyScans},
    {"dhp_marker", kStart + kFrame + ScansBehindUnknownMarker(0xDE, 101) + kEnd, JpegMarkers::TooManyScans},
    {"exp_marker", kStart + kFrame + ScansBehindUnknownMarker(0xDF, 101) + kEnd, JpegMarkers::TooManyScans},
    {"jpg0_marker", kStart + kFrame + ScansBehindUnknownMarker(0xF0, 101) + kEnd, JpegMarkers::TooManyScans},
    {"jpg13_marker", kStart + kFrame + ScansBehindUnknownMarker(0xFD, 101) + kEnd, JpegMarkers::TooManyScans},
    {"hundred_scans_behind_unknown_markers", kStart + kFrame + ScansBehindUnknownMarker(0x02, 100) + kEnd,
     JpegMarkers::Readable},
    // Coded data: 0xFF 0x00 is a data byte, restart markers and fill bytes carry no length.
    {"stuffed_scan_codes_in_coded_data",
     kStart + kFrame + Scans(1) + Repeat(Bytes({0xFF, 0x00, 0xDA, 0x00, 0x08}), 200) + kEnd,
     JpegMarkers::Readable},
    {"restart_markers_and_fill_in_coded_data",
     kStart + kFrame + Repeat(kScan + Bytes({0xFF, 0xD0, 0x12, 0xFF, 0xD7, 0xFF, 0xFF, 0xFF}), 101) + kEnd,
     JpegMarkers::TooManyScans},
    {"segment_running_past_the_end", kStart + kFrame + Bytes({0xFF, 0xE1, 0xFF, 0xF0}) + Scans(101),
     JpegMarkers::Readable},
    {"length_cut_off_by_the_end", kStart + kFrame + Bytes({0xFF, 0xE1, 0x10}), JpegMarkers::Readable},
    // Kept segments: APPn and COM of a length from 2 up; nothing else is kept.
    {"most_comments", kStart + Comments(4096) + kFrame + Scans(1) + kEnd, JpegMarkers::Readable},
    {"one_comment_too_many", kStart + Comments(4097) + kFrame + Scans(1) + kEnd,
     JpegMarkers::TooManyKeptSegments},
    {"app_segments_and_comments_count_together",
     kStart + Repeat(Segment(0xE2, "ICC_PROFILE"), 2048) + kFrame + Scans(1) + Comments(2049) + kEnd,
     JpegMarkers::TooManyKeptSegments},
    {"empty_comments_are_kept", kStart + Comments(4097, "") + kFrame + Scans(1) + kEnd,
     JpegMarkers::TooManyKeptSegments},
    {"comments_of_length_1_are_not_kept", kStart + Repeat(Bytes({0xFF, 0xFE, 0, 1}), 5000) + kFrame + kEnd,
     JpegMarkers::Readable},
    {"other_segments_are_not_kept", kStart + Repeat(Segment(0xDC, "ab"), 5000) + kFrame + kEnd,
     JpegMarkers::Readable},
};

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, CountsWhatTheLibraryReads)
{
    EXPECT_EQ(WalkBytes(GetParam().bytes).markers, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Walk, ::testing::ValuesIn(kWalks),
                         [](const auto &info) { return std::string(info.param.name); });

// Scans behind a segment of nearly the largest length are still counted.
TEST(LongJpeg, ScansPastALongSegmentCount)
{
    const std::string bytes = kStart + Segment(0xE1, std::string(65000, 'e')) + kFrame + Scans(101) + kEnd;
    EXPECT_EQ(WalkBytes(bytes).markers, JpegMarkers::TooManyScans);
}

// --- the JPEGs inside a file ---------------------------------------------------------------------

// An EXIF block whose IFD0 (no entries) leads to a thumbnail: its next-directory offset is 10.
const std::string kExifLeadingToAThumbnail =
    std::string("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\x0A", 20) + kStart + kFrame + Scans(1) + kEnd;
const std::string kJfxxThumbnail = std::string("JFXX\0\x10", 6) + kStart + kFrame + Scans(1) + kEnd;

struct ChangesCase {
    const char *name;
    std::string bytes;
    // Each change the walk is to make: the text it follows in `bytes`, how far after its start,
    // and the bytes the library is to read there instead.
    std::vector<std::tuple<std::string, std::size_t, std::string>> changes;
};

const ChangesCase kChanges[] = {
    {"jfxx_thumbnail",
     kStart + Segment(0xE0, "JFIF") + Segment(0xE0, kJfxxThumbnail) + kFrame + Scans(1) + kEnd,
     {{"JFXX", 5, std::string(1, '\0')}}},
    {"jfxx_thumbnails_before_and_between_scans",
     kStart + Segment(0xE0, kJfxxThumbnail) + kFrame + Scans(1) + Segment(0xFE, "between")
         + Segment(0xE0, kJfxxThumbnail) + Scans(1) + kEnd,
     {{"JFXX", 5, std::string(1, '\0')}, {"between", 7 + 4 + 5, std::string(1, '\0')}}},
    {"jfxx_of_another_extension",
     kStart + Segment(0xE0, std::string("JFXX\0\x13rgb", 9)) + kFrame + kEnd,
     {}},
    {"jfxx_cut_off_by_the_end", kStart + Bytes({0xFF, 0xE0, 0, 40}) + std::string("JFXX\0", 5), {}},
    {"jfxx_in_app1", kStart + Segment(0xE1, kJfxxThumbnail) + kFrame + kEnd, {}},
    {"exif_thumbnail",
     kStart + Segment(0xE1, kExifLeadingToAThumbnail) + kFrame + Scans(1) + kEnd,
     {{"Exif", 6 + 8 + 2, std::string(4, '\0')}}},
    {"exif_in_app2", kStart + Segment(0xE2, kExifLeadingToAThumbnail) + kFrame + kEnd, {}},
};

class JpegsInside : public ::testing::TestWithParam<ChangesCase> {};

TEST_P(JpegsInside, AreKeptFromTheLibrary)
{
    const std::string &bytes = GetParam().bytes;
    const JpegWalk walk = WalkBytes(bytes);
    EXPECT_EQ(walk.markers, JpegMarkers::Readable);
    ASSERT_EQ(walk.changes.size(), GetParam().changes.size());
    for (std::size_t i = 0; i < walk.changes.size(); ++i) {
        const auto &[follows, after, replacement] = GetParam().changes[i];
        EXPECT_EQ(walk.changes[i].offset, bytes.find(follows) + after) << i;
        EXPECT_EQ(walk.changes[i].bytes, replacement) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, JpegsInside, ::testing::ValuesIn(kChanges),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
