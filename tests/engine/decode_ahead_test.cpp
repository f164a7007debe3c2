// Decoding ahead: results are handed out only for unchanged files, the depth bounds what is held,
// and a changed list, Drop and destruction let go of everything.
#include "engine/decode_ahead.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace fixtures;

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Polls until done() holds; the cap only keeps a fault from hanging the suite.
bool WaitFor(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

void SavePng(FIBITMAP *bitmap, const std::string &path)
{
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
}

class Ahead : public ::testing::Test {
protected:
    std::string Picture(const std::string &name, int width = 48)
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        const Bitmap quarters(MakeQuarters(width, 32));
        SavePng(quarters.get(), path);
        return path;
    }
    // Waits until `count` pictures have been decoded ahead.
    void WaitDecoded(DecodeAhead &ahead, unsigned long long count)
    {
        ASSERT_TRUE(WaitFor([&] { return ahead.Decoded() >= count; })) << ahead.Decoded();
    }

    QTemporaryDir folder;
    PictureDecoder fresh{PictureDecoder::DefaultDecoderPath()};
};

struct ChangeCase {
    const char *name;
    std::function<void(const std::string &path)> change;
    bool reused;
};

void PrintTo(const ChangeCase &change, std::ostream *out) { *out << change.name; }

class AheadChange : public Ahead, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(AheadChange, ResultIsTakenOnlyForTheFileAsItWas)
{
    DecodeAhead ahead(PictureDecoder::DefaultDecoderPath());
    const std::string path = Picture("a.png");
    ahead.Expect({Picture("now.png"), path}); // the first is the one the caller loads itself
    WaitDecoded(ahead, 1);
    ASSERT_EQ(ahead.Held(), 1u);

    GetParam().change(path);

    FIBITMAP *taken = nullptr;
    EXPECT_EQ(ahead.Take(path, taken), GetParam().reused);
    const Bitmap result(GetParam().reused ? taken : ahead.Load(path.c_str(), fresh));
    EXPECT_EQ(ahead.Held(), 0u); // a stale result is let go as well
    if (!std::filesystem::exists(path)) {
        EXPECT_FALSE(result);
        return;
    }
    ASSERT_TRUE(result);
    // Taken or decoded afresh, the answer is what the file holds now.
    const Bitmap now(fresh.Load(path.c_str()));
    ASSERT_TRUE(now);
    EXPECT_EQ(FreeImage_GetWidth(result.get()), FreeImage_GetWidth(now.get()));
    EXPECT_EQ(Quarters(result.get()), "RGBW");
    EXPECT_EQ(ahead.Decoded(), 1u);
}

void SetModified(const std::string &path, time_t seconds)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

time_t ModifiedSeconds(const std::string &path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtim.tv_sec;
}

const ChangeCase kChanges[] = {
    {"Unchanged", [](const std::string &) {}, true},
    {"Rewritten",
     [](const std::string &path) {
         const Bitmap wider(MakeQuarters(64, 32));
         SavePng(wider.get(), path);
     },
     false},
    {"OnlyTouched", [](const std::string &path) { SetModified(path, ModifiedSeconds(path) + 60); }, false},
    {"SameBytesUnderANewInode",
     [](const std::string &path) {
         const std::string copy = path + ".new";
         WriteFile(copy, ReadFile(path));
         SetModified(copy, ModifiedSeconds(path));
         std::filesystem::rename(copy, path);
     },
     false},
    {"Removed", [](const std::string &path) { std::filesystem::remove(path); }, false},
};

INSTANTIATE_TEST_SUITE_P(Changes, AheadChange, ::testing::ValuesIn(kChanges),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Ahead, DepthBoundsWhatIsHeldAndTakingMakesRoom)
{
    DecodeAhead ahead(PictureDecoder::DefaultDecoderPath(), 2);
    const std::string now = Picture("now.png"), a = Picture("a.png"), b = Picture("b.png"),
                      c = Picture("c.png");
    ahead.Expect({now, a, b, c});
    WaitDecoded(ahead, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // room for a wrong third one
    EXPECT_EQ(ahead.Held(), 2u);
    EXPECT_EQ(ahead.Decoded(), 2u);
    FIBITMAP *taken = nullptr;
    EXPECT_FALSE(ahead.Take(now, taken)); // the caller's own picture is never started

    ASSERT_TRUE(ahead.Take(a, taken));
    FreeImage_Unload(taken);
    WaitDecoded(ahead, 3);
    FIBITMAP *later = nullptr;
    ASSERT_TRUE(ahead.Take(c, later)); // the next one wanted after b
    const Bitmap decoded(later);
    EXPECT_EQ(Quarters(decoded.get()), "RGBW");
}

TEST_F(Ahead, NotExpectedIsNotDecodedAhead)
{
    DecodeAhead ahead(PictureDecoder::DefaultDecoderPath());
    const std::string path = Picture("a.png");
    FIBITMAP *taken = nullptr;
    EXPECT_FALSE(ahead.Take(path, taken));
    const Bitmap loaded(ahead.Load(path.c_str(), fresh));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(ahead.Decoded(), 0u);
}

TEST_F(Ahead, ChangedListAndDropLetGoOfResults)
{
    DecodeAhead ahead(PictureDecoder::DefaultDecoderPath(), 2);
    const std::string a = Picture("a.png"), b = Picture("b.png"), c = Picture("c.png");
    ahead.Expect({Picture("now.png"), a, b});
    WaitDecoded(ahead, 2);

    ahead.Expect({b, c}); // a is no longer wanted: dropped; b, loaded now, is kept; c decodes
    WaitDecoded(ahead, 3);
    FIBITMAP *taken = nullptr;
    EXPECT_FALSE(ahead.Take(a, taken));
    EXPECT_EQ(ahead.Held(), 2u);

    ahead.Drop();
    EXPECT_EQ(ahead.Held(), 0u);
    EXPECT_FALSE(ahead.Take(b, taken));
    EXPECT_FALSE(ahead.Take(c, taken));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ahead.Decoded(), 3u); // nothing more is decoded after Drop
}

TEST(AheadShutdown, DestroyingDoesNotWaitOutAPictureThatNeverArrives)
{
    QTemporaryDir folder;
    const std::string hang = folder.filePath("hang").toStdString(); // the fake decoder never answers it
    WriteFile(hang, "");
    auto ahead = std::make_unique<DecodeAhead>(GALVIZER_FAKE_DECODER); // the decoder's limit is 30 s
    ahead->Expect({folder.filePath("now").toStdString(), hang});
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(hang + ".seen"); }));

    auto destroyed = std::async(std::launch::async, [&] { ahead.reset(); });
    EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(AheadEnd, ADecoderKilledOrStoppedFromOutsideCostsOnlyThatLoad)
{
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir folder;
        // The fake decoder hangs on its first request for the file and answers it soundly later.
        const std::string path = folder.filePath("hang-once").toStdString();
        WriteFile(path, "");
        PictureDecoder fresh(GALVIZER_FAKE_DECODER); // the full time limit: it is never reached
        DecodeAhead ahead(GALVIZER_FAKE_DECODER);
        ahead.Expect({folder.filePath("now").toStdString(), path});
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(path + ".pid"); }));
        const pid_t decoder = std::stoi(ReadFile(path + ".pid"));
        ASSERT_GT(decoder, 0);
        ASSERT_EQ(kill(decoder, signal), 0);

        auto loads = std::async(std::launch::async, [&] {
            const Bitmap first(ahead.Load(path.c_str(), fresh)); // the load it was decoding ahead
            const Bitmap second(ahead.Load(path.c_str(), fresh));
            return std::make_pair(static_cast<bool>(first), static_cast<bool>(second));
        });
        // Were the stopped decoder waited for, the loads would end only at the time limit.
        ASSERT_EQ(loads.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const auto [first, second] = loads.get();
        EXPECT_FALSE(first);
        EXPECT_TRUE(second); // decoded afresh, not refused
    }
}

} // namespace
