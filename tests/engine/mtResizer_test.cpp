/*
 * Drives TResizer workers end to end. RunResizer hands a worker a ResizerRecord holding a source
 * bitmap, starts it, and handles events until the termination handler has copied the record's
 * sizes, bitmaps and ok flag into an Outcome. Every line sent to the resizer log meanwhile is
 * collected too. The fit cases pin how full sizes are truncated into the box, and the named tests
 * cover thumbnails, alpha over white, failures on a null source or a box of 0, and how the worker
 * is built.
 */
#include "engine/mtResizer.h"
#include "engine/picture_library.h"

#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/process_events.h"

namespace {

// What the termination handler saw; if the handler never runs, ok stays true and everything else
// stays zero or absent.
struct Outcome {
    std::uint32_t fullWidth = 0, fullHeight = 0, thumbWidth = 0, thumbHeight = 0;
    bool ok = true;
    bool hasThumb = false, hasFull = false;
    // Measured on the full-size bitmap itself, to check it against the sizes the record reports.
    unsigned fullDibWidth = 0, fullDibHeight = 0;
    // Every line the resizer logged while this run was active, in order.
    std::vector<std::string> log;
};

// Runs one worker on a record holding `src` (may be null) the way the run does, and answers
// what the termination handler found; `look` sees the record there.
Outcome RunResizer(FIBITMAP *src, std::uint32_t fullMax, std::uint32_t thumbMax,
                   const char *path = "/pictures/holiday/beach.jpg",
                   const std::function<void(const ResizerRecord &)> &look = {})
{
    Outcome outcome;
    // Installed before the worker starts so no line is missed, and reset to nullptr once the run
    // ends so later runs do not write into this outcome.
    SetResizerLog([&](const std::string &line) { outcome.log.push_back(line); });
    // The termination handler deletes this record, so nothing else may touch it after the worker
    // ends; index 7 plays no part in the checks.
    auto *record = new ResizerRecord(7, path);
    record->srcDib = src;
    bool done = false;
    auto *worker = new TResizer(record, fullMax, thumbMax);
    // The record is reached through the sender, so the handler works on the record the worker
    // ended with.
    worker->SetOnTerminate([&](TThread *sender) {
        ResizerRecord *r = static_cast<TResizer *>(sender)->GetRecord();
        // Assigning the whole struct would wipe the log collected so far, so the current log is
        // passed back into the new value.
        outcome = {r->fullWidth,
                   r->fullHeight,
                   r->thumbWidth,
                   r->thumbHeight,
                   r->ok,
                   r->thumbDib != nullptr,
                   r->fullDib != nullptr,
                   r->fullDib ? FreeImage_GetWidth(r->fullDib) : 0,
                   r->fullDib ? FreeImage_GetHeight(r->fullDib) : 0,
                   outcome.log};
        // `look` runs before the record is deleted, while its bitmaps can still be inspected.
        if (look)
            look(*r);
        delete r;
        done = true;
    });
    worker->Start();
    // Waits, handling events, until the handler sets done; a false result fails the check, but the
    // outcome is still returned as it stands.
    EXPECT_TRUE(ProcessEventsUntil([&] { return done; }));
    SetResizerLog(nullptr);
    return outcome;
}

FIBITMAP *Grey(unsigned w, unsigned h)
{
    // 8 bits per pixel; only the sizes matter to the tests that use it.
    return FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 8);
}

struct FitCase {
    const char *name;
    // A w x h source squeezed into a full-size box; fullW x fullH are the expected sizes, and
    // rescaled says whether a separate full-size bitmap is made.
    unsigned w, h, box;
    std::uint32_t fullW, fullH;
    bool rescaled;
};

class ResizerFit : public ::testing::TestWithParam<FitCase> {};

} // namespace

// The side that is scaled down is truncated. By arithmetic, 2592 x 1944 into 640 is exactly 480
// high, yet it comes out 479, while 4000 x 3000 reaches 480. A side never drops below 1: 1 x 2000
// and 3 x 2000 both keep one column.
TEST_P(ResizerFit, FullSizeIsTruncatedFromExtendedPrecision)
{
    const FitCase &c = GetParam();
    // The thumbnail maximum is 100 throughout; only the full-size box varies.
    const Outcome out = RunResizer(Grey(c.w, c.h), c.box, 100);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.fullWidth, c.fullW);
    EXPECT_EQ(out.fullHeight, c.fullH);
    // A picture that already fits the box gets no full-size bitmap and keeps its own sizes.
    EXPECT_EQ(out.hasFull, c.rescaled);
    if (c.rescaled) {
        EXPECT_EQ(out.fullDibWidth, c.fullW);
        EXPECT_EQ(out.fullDibHeight, c.fullH);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ResizerFit,
    ::testing::Values(FitCase{"landscape_4000x3000", 4000, 3000, 640, 640, 480, true},
                      FitCase{"portrait_3000x4000", 3000, 4000, 640, 480, 640, true},
                      FitCase{"landscape_2592x1944_truncates", 2592, 1944, 640, 640, 479, true},
                      FitCase{"portrait_1944x2592_truncates", 1944, 2592, 640, 479, 640, true},
                      FitCase{"square_700_truncates", 700, 700, 640, 640, 639, true},
                      FitCase{"square_3000_exact", 3000, 3000, 640, 640, 640, true},
                      FitCase{"wide_641x100", 641, 100, 640, 640, 99, true},
                      FitCase{"box800_3264x2448", 3264, 2448, 800, 800, 599, true},
                      FitCase{"box1024_1025x768", 1025, 768, 1024, 1024, 767, true},
                      FitCase{"fits_640x480", 640, 480, 640, 640, 480, false},
                      FitCase{"fits_640x640", 640, 640, 640, 640, 640, false},
                      FitCase{"one_over_640x641", 640, 641, 640, 639, 640, true},
                      FitCase{"thread_1x2000_keeps_one_column", 1, 2000, 640, 1, 640, true},
                      FitCase{"thin_3x2000_keeps_one_column", 3, 2000, 640, 1, 640, true},
                      FitCase{"line_2000x1_keeps_one_row", 2000, 1, 640, 640, 1, true},
                      FitCase{"strip_5000x3_keeps_one_row", 5000, 3, 640, 640, 1, true}),
    [](const auto &info) { return std::string(info.param.name); });

// That the picture was processed is the run's to say, once its files are written.
TEST(Resizer, MakesThumbnailAndLogsNothing)
{
    // 400 x 300 into 100: the long side becomes 100 and the short one 300 * 100 / 400 = 75.
    const Outcome out = RunResizer(Grey(400, 300), 1024, 100);
    EXPECT_TRUE(out.hasThumb);
    EXPECT_EQ(out.thumbWidth, 100u);
    EXPECT_EQ(out.thumbHeight, 75u);
    EXPECT_TRUE(out.log.empty());
}

// An opaque red square on transparent black: scaled, its edges must blend with white, as the
// album shows them, not with the black under the transparent pixels.
TEST(Resizer, PictureWithAlphaIsScaledOnWhite)
{
    // 32-bit RGBA, with the masks naming FreeImage's channel layout.
    FIBITMAP *src = FreeImage_Allocate(200, 200, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    for (unsigned y = 50; y < 150; ++y)
        for (unsigned x = 50; x < 150; ++x) {
            // RGBQUAD lists blue, green, red, then alpha: an opaque pure red.
            RGBQUAD red{0, 0, 255, 255};
            FreeImage_SetPixelColor(src, x, y, &red);
        }
    const auto onWhite = [](FIBITMAP *scaled, const char *which) {
        SCOPED_TRACE(which);
        ASSERT_NE(scaled, nullptr);
        // The alpha channel is flattened away, so both outputs are 24-bit.
        EXPECT_EQ(FreeImage_GetBPP(scaled), 24u);
        int pink = 0;
        for (unsigned y = 0; y < FreeImage_GetHeight(scaled); ++y)
            for (unsigned x = 0; x < FreeImage_GetWidth(scaled); ++x) {
                RGBQUAD c;
                FreeImage_GetPixelColor(scaled, x, y, &c);
                ASSERT_GE(c.rgbRed, 254) << x << "," << y; // red over white never darkens
                // Green and blue stay equal, so each pixel lies between white and red with no
                // black mixed in.
                ASSERT_NEAR(c.rgbGreen, c.rgbBlue, 1) << x << "," << y;
                // Strictly between nearly white and nearly red: a blended edge pixel.
                pink += c.rgbGreen > 10 && c.rgbGreen < 245;
            }
        EXPECT_GT(pink, 0) << "the edges blend";
    };
    bool looked = false;
    // Box 100 and thumbnail 20 both shrink the 200 x 200 source, so both bitmaps are made and
    // checked inside the handler.
    const Outcome out = RunResizer(src, 100, 20, "/pictures/logo.png", [&](const ResizerRecord &r) {
        onWhite(r.thumbDib, "thumbnail");
        onWhite(r.fullDib, "full size");
        looked = true;
    });
    EXPECT_TRUE(looked);
    EXPECT_TRUE(out.ok);
}

TEST(Resizer, NullSourceIsOneErrorLine)
{
    const Outcome out = RunResizer(nullptr, 640, 100, "/pictures/broken.png");
    EXPECT_FALSE(out.ok);
    // A null source sets no size at all.
    EXPECT_EQ(out.fullWidth + out.fullHeight + out.thumbWidth + out.thumbHeight, 0u);
    EXPECT_FALSE(out.hasThumb);
    EXPECT_FALSE(out.hasFull);
    // The log line names only the file, not its folder.
    EXPECT_EQ(out.log, (std::vector<std::string>{"Error processing broken.png"}));
}

TEST(Resizer, FailedRescaleKeepsTheThumbnail)
{
    // A box of 0 cannot be rescaled into; the thumbnail made before stays.
    const Outcome out = RunResizer(Grey(50, 40), 0, 10);
    // ok turns false even though the thumbnail was made: 50 x 40 into 10 gives 10 x 8.
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.hasThumb);
    EXPECT_FALSE(out.hasFull);
    EXPECT_EQ(out.thumbWidth, 10u);
    EXPECT_EQ(out.thumbHeight, 8u);
    EXPECT_EQ(out.log, (std::vector<std::string>{"Error processing beach.jpg"}));
}

TEST(Resizer, NullRecordThrowsMinusOne)
{
    try {
        // For a null record, the constructor throws the int -1.
        TResizer worker(nullptr, 640, 100);
        FAIL() << "no exception";
    } catch (int value) {
        EXPECT_EQ(value, -1);
    }
}

TEST(Resizer, FreesItselfAtLowerPriority)
{
    auto *record = new ResizerRecord(0, "a.jpg");
    TResizer *worker = new TResizer(record, 640, 100);
    // The worker frees itself when its thread ends, which is why RunResizer never deletes it.
    EXPECT_TRUE(worker->GetFreeOnTerminate());
    EXPECT_EQ(worker->GetPriority(), tpLower);
    EXPECT_EQ(worker->GetRecord(), record);
    // Deleting the worker leaves the record alive and unchanged, because it belongs to whoever
    // made it.
    delete worker; // never started: the creator deletes it
    EXPECT_EQ(record->index, 0);
    EXPECT_EQ(record->fileName, "a.jpg");
    EXPECT_TRUE(record->ok);
    delete record;
}
