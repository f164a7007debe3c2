#include "engine/picture_decoder.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

class Decoder : public ::testing::Test {
protected:
    void SetUp() override
    {
        good = folder.filePath("good.png").toStdString();
        const Bitmap quarters(MakeQuarters());
        FreeImage_Save(FIF_PNG, quarters.get(), good.c_str(), 0);
        fifo = folder.filePath("never-written.jpg").toStdString();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }

    // Waits until the decoder has opened the FIFO for reading, that is, is inside the request.
    // Opening the writing end without blocking fails until a reader is there.
    void WaitUntilDecoderReads() const
    {
        for (;;) {
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                close(writer);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void ExpectGoodLoads(PictureDecoder &decoder) const
    {
        const Bitmap bitmap(decoder.Load(good.c_str()));
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(Quarters(bitmap.get()), "RGBW");
    }

    QTemporaryDir folder;
    std::string good;
    std::string fifo;
};

struct DeathCase {
    const char *name;
    int signal;
};

class DecoderDeath : public Decoder, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DecoderDeath, MidRequestCountsAsNotLoadableAndIsReplaced)
{
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    ExpectGoodLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    ASSERT_GT(first, 0);

    auto pending = std::async(std::launch::async, [&] { return Bitmap(decoder.Load(fifo.c_str())); });
    WaitUntilDecoderReads();
    ASSERT_EQ(kill(first, GetParam().signal), 0);
    EXPECT_FALSE(pending.get());
    EXPECT_EQ(decoder.DecoderProcessId(), 0);

    ExpectGoodLoads(decoder);
    EXPECT_NE(decoder.DecoderProcessId(), first);
}

const DeathCase kDeaths[] = {
    {"crash", SIGSEGV},
    {"abort", SIGABRT},
    {"kill", SIGKILL},
};

INSTANTIATE_TEST_SUITE_P(Signals, DecoderDeath, ::testing::ValuesIn(kDeaths),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Decoder, OverrunningTheTimeLimitIsEndedAndReplaced)
{
    // Long enough for a good picture on a loaded machine; the FIFO never answers.
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath(), std::chrono::milliseconds(3000));
    ExpectGoodLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    EXPECT_EQ(decoder.Load(fifo.c_str()), nullptr); // the decoder waits for a writer forever
    EXPECT_EQ(decoder.DecoderProcessId(), 0);
    ExpectGoodLoads(decoder);
    EXPECT_NE(decoder.DecoderProcessId(), first);
}

TEST_F(Decoder, DiedWhileIdleIsRestartedForTheNextPicture)
{
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    ExpectGoodLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // Wait until it is a zombie, so that its socket is surely closed.
    for (;;) {
        const std::string stat = ReadFile("/proc/" + std::to_string(first) + "/stat");
        const auto close = stat.rfind(')');
        if (close != std::string::npos && stat.size() > close + 2 && stat[close + 2] == 'Z')
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ExpectGoodLoads(decoder);
    EXPECT_NE(decoder.DecoderProcessId(), first);
}

TEST_F(Decoder, MissingDecoderGivesNull)
{
    PictureDecoder decoder(folder.filePath("no-such-decoder").toStdString());
    EXPECT_EQ(decoder.Load(good.c_str()), nullptr);
    EXPECT_EQ(decoder.DecoderProcessId(), 0);
}

TEST_F(Decoder, ConcurrentCallersAreServedOneAtATime)
{
    // Also: the thread that happened to start the decoder ends first, and the decoder lives on.
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    std::atomic<int> loaded = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                const Bitmap bitmap(decoder.Load(good.c_str()));
                if (bitmap && Quarters(bitmap.get()) == "RGBW")
                    ++loaded;
            }
        });
    for (auto &caller : callers)
        caller.join();
    EXPECT_EQ(loaded, 20);
}

TEST_F(Decoder, EndsItsDecoderWhenDestroyed)
{
    pid_t child = 0;
    {
        PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
        ExpectGoodLoads(decoder);
        child = decoder.DecoderProcessId();
    }
    // Reaped by the destructor: no such process is left.
    EXPECT_NE(kill(child, 0), 0);
}

} // namespace

namespace {

PictureDecoder &Liar()
{
    static PictureDecoder decoder(GALVIZER_FAKE_DECODER);
    return decoder;
}

TEST(UntrustedReply, SoundReplyFromTheFakeDecoderLoads)
{
    const Bitmap bitmap(Liar().Load("valid"));
    ASSERT_TRUE(bitmap);
    RGBQUAD left{}, right{};
    FreeImage_GetPixelColor(bitmap.get(), 0, 0, &left);
    FreeImage_GetPixelColor(bitmap.get(), 1, 0, &right);
    EXPECT_EQ(left.rgbRed, 255);
    EXPECT_EQ(right.rgbGreen, 255);
    FITAG *tag = nullptr;
    ASSERT_TRUE(FreeImage_GetMetadata(FIMD_COMMENTS, bitmap.get(), "Comment", &tag));
    EXPECT_STREQ(static_cast<const char *>(FreeImage_GetTagValue(tag)), "hello");
}

TEST(DecoderShutdown, EndsTheLoadInProgressAndRefusesLaterOnes)
{
    PictureDecoder decoder(GALVIZER_FAKE_DECODER); // the default time limit of 30 s
    auto pending = std::async(std::launch::async, [&] { return Bitmap(decoder.Load("never-answers")); });
    while (decoder.DecoderProcessId() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t child = decoder.DecoderProcessId();

    decoder.Shutdown();

    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    EXPECT_NE(kill(child, 0), 0); // ended and reaped
    EXPECT_FALSE(Bitmap(decoder.Load("valid")));
    EXPECT_EQ(decoder.DecoderProcessId(), 0);
}

class UntrustedLie : public ::testing::TestWithParam<const char *> {};

TEST_P(UntrustedLie, GivesNullAndAFreshDecoderServesTheNextPicture)
{
    EXPECT_EQ(Liar().Load(GetParam()), nullptr);
    const Bitmap next(Liar().Load("valid"));
    EXPECT_TRUE(next);
}

INSTANTIATE_TEST_SUITE_P(Replies, UntrustedLie,
                         ::testing::Values("exit-silently", "bad-magic", "over-pixel-limit", "pitch-lie", "bpp-lie",
                                           "type-lie", "palette-missing", "memfd-too-small", "memfd-unsealed",
                                           "not-a-memfd", "no-memfd", "caption-too-long", "caption-length-mismatch",
                                           "caption-without-tag"),
                         [](const auto &info) {
                             std::string name = info.param;
                             for (char &c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace

namespace {

TEST_F(Decoder, RelativePathIsTakenFromTheCurrentFolder)
{
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    ExpectGoodLoads(decoder); // the decoder starts in the test's folder
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path().toStdString());
    const Bitmap bitmap(decoder.Load("good.png"));
    std::filesystem::current_path(before);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Quarters(bitmap.get()), "RGBW");
}

} // namespace
