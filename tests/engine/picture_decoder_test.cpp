#include "engine/picture_decoder.h"

#include "picture_fixtures.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

    // An empty file of that name, for the fake decoder, which answers by the name.
    std::string FakeRequest(const std::string &name) const
    {
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream{path};
        return path;
    }

    // Whether the fake decoder took up a request for that file, within 10 s: its counter holds a
    // byte (the file exists a moment before that).
    static bool Seen(const std::string &request, std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        return Marked(request + ".seen", wait);
    }

    // Whether the fake decoder has sent every answer to a request for that file (or closed its
    // socket on it), within 10 s.
    static bool Answered(const std::string &request) { return Marked(request + ".answered"); }

    static bool Marked(const std::string &marker, std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        const auto until = std::chrono::steady_clock::now() + wait;
        std::error_code error;
        while (std::filesystem::file_size(marker, error) == 0 || error) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void ExpectFakeLoads(PictureDecoder &decoder) const
    {
        const Bitmap bitmap(decoder.Load(FakeRequest("valid").c_str()));
        EXPECT_TRUE(bitmap);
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

// Ends a load left running by a test that failed, so that its future is not waited for.
struct ShutdownOnExit {
    PictureDecoder &decoder;
    ~ShutdownOnExit() { decoder.Shutdown(); }
};

// The state letter /proc shows for the process ('T' stopped), or 0 when it is gone.
char ProcessState(pid_t pid)
{
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 ? stat[close + 2] : 0;
}

// Whether the process's state comes to satisfy `wanted` within 5 s.
template <typename Wanted> bool StateBecomes(pid_t pid, Wanted wanted)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!wanted(ProcessState(pid))) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct EndCase {
    const char *name;
    const char *request; // what the decoder is busy with when it ends; answered soundly later
    int signal;          // sent to the decoder from outside in the middle of it; 0: none
    bool refused;        // the file's own fault: refused from then on
};

void PrintTo(const EndCase &end, std::ostream *out) { *out << end.name; }

class DecoderEnd : public Decoder, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DecoderEnd, InTheMiddleOfAPictureCostsThatLoadAndRefusesOnlyForTheFilesOwnFaults)
{
    PictureDecoder decoder(GALVIZER_FAKE_DECODER); // the full time limit: it is never reached
    ExpectFakeLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    ASSERT_GT(first, 0);

    const std::string request = FakeRequest(GetParam().request);
    auto pending = std::async(std::launch::async, [&] { return Bitmap(decoder.Load(request.c_str())); });
    const ShutdownOnExit guard{decoder};
    ASSERT_TRUE(Seen(request));
    if (GetParam().signal) {
        ASSERT_EQ(kill(first, GetParam().signal), 0);
    }
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    EXPECT_EQ(decoder.DecoderProcessId(), 0);

    // The same, unchanged file: decoded afresh, or refused without reaching a decoder.
    const Bitmap again(decoder.Load(request.c_str()));
    EXPECT_EQ(static_cast<bool>(again), !GetParam().refused);
    EXPECT_EQ(std::filesystem::file_size(request + ".seen"), GetParam().refused ? 1U : 2U);
    ExpectFakeLoads(decoder);
    EXPECT_NE(decoder.DecoderProcessId(), first);
}

const EndCase kEnds[] = {
    {"KilledWithSigkill", "hang-once", SIGKILL, false},
    {"KilledWithSigterm", "hang-once", SIGTERM, false},
    {"KilledWithSighup", "hang-once", SIGHUP, false},
    {"KilledWithSigint", "hang-once", SIGINT, false},
    {"KilledWithSigquit", "hang-once", SIGQUIT, false},
    {"KilledWithSigpipe", "hang-once", SIGPIPE, false},
    {"StoppedIsEndedAtOnce", "hang-once", SIGSTOP, false},
    {"ExitsWithoutAReply", "exit-silently-once", 0, false},
    {"CrashesWithSigsegv", "hang-once", SIGSEGV, true},
    {"CrashesWithSigbus", "hang-once", SIGBUS, true},
    {"CrashesWithSigill", "hang-once", SIGILL, true},
    {"CrashesWithSigfpe", "hang-once", SIGFPE, true},
    {"CrashesWithSigabrt", "hang-once", SIGABRT, true},
    {"CrashesWithSigsys", "hang-once", SIGSYS, true},
    {"CrashesWithSigtrap", "hang-once", SIGTRAP, true},
    {"BreaksTheProtocol", "bad-magic-once", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Ends, DecoderEnd, ::testing::ValuesIn(kEnds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Decoder, StoppedWhileIdleIsReplacedAtOnceAndServesOnWhenContinued)
{
    for (const bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "continued" : "stopped");
        PictureDecoder decoder(GALVIZER_FAKE_DECODER); // the full time limit
        ExpectFakeLoads(decoder);
        const pid_t first = decoder.DecoderProcessId();
        ASSERT_GT(first, 0);
        ASSERT_EQ(kill(first, SIGSTOP), 0);
        ASSERT_TRUE(StateBecomes(first, [](char state) { return state == 'T'; }));
        if (continued) {
            ASSERT_EQ(kill(first, SIGCONT), 0);
            ASSERT_TRUE(StateBecomes(first, [](char state) { return state != 'T'; }));
        }

        const std::string request = FakeRequest("valid");
        auto pending = std::async(std::launch::async, [&] { return Bitmap(decoder.Load(request.c_str())); });
        const ShutdownOnExit guard{decoder};
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_TRUE(pending.get());
        EXPECT_EQ(decoder.DecoderProcessId() == first, continued);
    }
}

TEST_F(Decoder, OverrunningTheTimeLimitIsEndedAndReplaced)
{
    PictureDecoder decoder(GALVIZER_FAKE_DECODER, std::chrono::milliseconds(500 * sanitizers::kTimeScale));
    ExpectFakeLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    EXPECT_EQ(decoder.Load(FakeRequest("hang").c_str()), nullptr);
    EXPECT_EQ(decoder.DecoderProcessId(), 0);
    ExpectFakeLoads(decoder);
    EXPECT_NE(decoder.DecoderProcessId(), first);
}

TEST_F(Decoder, AFifoIsRefusedAtOnceAndTheDecoderLivesOn)
{
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath()); // the full time limit
    ExpectGoodLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    FIBITMAP *bitmap = nullptr;
    EXPECT_TRUE(fifo_guard::FinishesWithin(fifo, [&] { bitmap = decoder.Load(fifo.c_str()); }));
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(decoder.DecoderProcessId(), first);
}

TEST_F(Decoder, APictureThatCrashedOrHungIsNotTriedAgainUntilItChanges)
{
    for (const char *name : {"crash", "hang"}) {
        SCOPED_TRACE(name);
        PictureDecoder decoder(GALVIZER_FAKE_DECODER,
                               std::chrono::milliseconds(500 * sanitizers::kTimeScale));
        const std::string request = FakeRequest(name);
        EXPECT_EQ(decoder.Load(request.c_str()), nullptr);
        ASSERT_TRUE(Seen(request));

        std::filesystem::remove(request + ".seen");
        EXPECT_EQ(decoder.Load(request.c_str()), nullptr);
        EXPECT_FALSE(Seen(request, std::chrono::milliseconds(200)));
        EXPECT_EQ(decoder.DecoderProcessId(), 0); // no decoder was started for it

        std::ofstream(request, std::ios::app) << "more";
        EXPECT_EQ(decoder.Load(request.c_str()), nullptr);
        EXPECT_TRUE(Seen(request));
    }
}

TEST_F(Decoder, APictureThatFailsOrdinarilyIsTriedAgain)
{
    // A file still being written: not a picture yet, then a whole one.
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    const std::string growing = folder.filePath("growing.png").toStdString();
    std::ofstream(growing, std::ios::binary) << ReadFile(good).substr(0, 8);
    EXPECT_EQ(decoder.Load(growing.c_str()), nullptr);
    const pid_t first = decoder.DecoderProcessId();
    EXPECT_GT(first, 0);
    std::filesystem::copy_file(good, growing, std::filesystem::copy_options::overwrite_existing);
    const Bitmap bitmap(decoder.Load(growing.c_str()));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Quarters(bitmap.get()), "RGBW");
    EXPECT_EQ(decoder.DecoderProcessId(), first);
}

TEST_F(Decoder, DiedWhileIdleIsRestartedForTheNextPicture)
{
    PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
    ExpectGoodLoads(decoder);
    const pid_t first = decoder.DecoderProcessId();
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // Wait until it is a zombie, so that its socket is surely closed.
    ASSERT_TRUE(StateBecomes(first, [](char state) { return state == 'Z'; }));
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
    ASSERT_GT(child, 0);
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

// An empty file of that name, which the fake decoder answers by its name.
std::string Lie(const char *name)
{
    static QTemporaryDir folder;
    const std::string path = folder.filePath(name).toStdString();
    std::ofstream{path};
    return path;
}

TEST(UntrustedReply, SoundReplyFromTheFakeDecoderLoads)
{
    const Bitmap bitmap(Liar().Load(Lie("valid").c_str()));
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
    const std::string hang = Lie("hang");
    auto pending = std::async(std::launch::async, [&] { return Bitmap(decoder.Load(hang.c_str())); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(hang + ".seen") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t child = decoder.DecoderProcessId();
    ASSERT_GT(child, 0);

    decoder.Shutdown();

    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    EXPECT_NE(kill(child, 0), 0); // ended and reaped
    EXPECT_FALSE(Bitmap(decoder.Load(Lie("valid").c_str())));
    EXPECT_EQ(decoder.DecoderProcessId(), 0);
    // Abandoned is no verdict on the file: another decoder still tries it.
    PictureDecoder other(GALVIZER_FAKE_DECODER, std::chrono::milliseconds(300 * sanitizers::kTimeScale));
    std::filesystem::remove(hang + ".seen");
    EXPECT_FALSE(Bitmap(other.Load(hang.c_str())));
    EXPECT_TRUE(std::filesystem::exists(hang + ".seen"));
}

// A caller's abandoning descriptor made readable ends the load in progress and its decoder at once;
// it is no verdict on the file, and the decoder serves on for the next load.
TEST(DecoderAbandon, EndsTheLoadInProgressOnlyAndIsNoVerdictOnTheFile)
{
    // The time limit only bounds a test that fails: an abandoned load ends long before it.
    PictureDecoder decoder(GALVIZER_FAKE_DECODER, std::chrono::milliseconds(20'000 * sanitizers::kTimeScale));
    const int abandon = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(abandon, 0);
    const std::string hang = Lie("hang");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(hang + ".seen");
        auto pending = std::async(std::launch::async, [&] {
            unsigned width = 0, height = 0;
            return Bitmap(decoder.LoadPreview(hang.c_str(), 0, 0, width, height, abandon));
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(hang + ".seen") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const pid_t child = decoder.DecoderProcessId();
        ASSERT_GT(child, 0);
        const std::uint64_t one = 1;
        ASSERT_EQ(write(abandon, &one, sizeof one), static_cast<ssize_t>(sizeof one));

        ASSERT_EQ(pending.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        EXPECT_FALSE(pending.get());
        EXPECT_NE(kill(child, 0), 0); // ended and reaped
        std::uint64_t drained = 0;
        ASSERT_EQ(read(abandon, &drained, sizeof drained), static_cast<ssize_t>(sizeof drained));
        unsigned width = 0, height = 0;
        EXPECT_TRUE(Bitmap(decoder.LoadPreview(Lie("valid").c_str(), 0, 0, width, height, abandon)));
        EXPECT_GT(decoder.DecoderProcessId(), 0);
    }
    close(abandon);
}

TEST(FailedFile, OneDecoderOverrunningTheLimitMakesEveryDecoderRefuseTheFile)
{
    QTemporaryDir folder;
    const std::string hang = folder.filePath("hang").toStdString();
    std::ofstream{hang};
    PictureDecoder first(GALVIZER_FAKE_DECODER, std::chrono::milliseconds(300 * sanitizers::kTimeScale));
    EXPECT_FALSE(Bitmap(first.Load(hang.c_str())));
    ASSERT_TRUE(std::filesystem::remove(hang + ".seen"));

    PictureDecoder second(GALVIZER_FAKE_DECODER); // 30 s: it would wait that out
    auto pending = std::async(std::launch::async, [&] { return Bitmap(second.Load(hang.c_str())); });
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    EXPECT_FALSE(std::filesystem::exists(hang + ".seen")); // never sent to a decoder
}

class UntrustedLie : public ::testing::TestWithParam<const char *> {};

TEST_P(UntrustedLie, GivesNullAndAFreshDecoderServesTheNextPicture)
{
    EXPECT_EQ(Liar().Load(Lie(GetParam()).c_str()), nullptr);
    const Bitmap next(Liar().Load(Lie("valid").c_str()));
    EXPECT_TRUE(next);
}

INSTANTIATE_TEST_SUITE_P(Replies, UntrustedLie,
                         ::testing::Values("exit-silently", "bad-magic", "over-pixel-limit", "pitch-lie",
                                           "bpp-lie", "type-lie", "palette-missing", "memfd-too-small",
                                           "memfd-unsealed", "not-a-memfd", "no-memfd", "caption-too-long",
                                           "caption-length-mismatch", "caption-without-tag",
                                           "damage-too-long", "damage-length-mismatch"),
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

namespace {

// Reads one value from the pipe, waiting at most 10 s for it.
template <typename Value> bool ReadWithin(int fd, Value &value)
{
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 10'000) == 1 && read(fd, &value, sizeof value) == sizeof value;
}

TEST_F(Decoder, NoDecoderOutlivesAKilledProgramEvenWhenStopped)
{
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "running");
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) { // a program with a decoder, killed below
            PictureDecoder decoder(PictureDecoder::DefaultDecoderPath());
            FreeImage_Unload(decoder.Load(good.c_str()));
            const pid_t child = decoder.DecoderProcessId();
            if (write(report[1], &child, sizeof child) != sizeof child)
                _exit(1);
            for (;;)
                pause();
        }
        close(report[1]);
        pid_t child = 0;
        const bool reported = read(report[0], &child, sizeof child) == sizeof child;
        close(report[0]);
        if (reported && child > 0 && stopped)
            kill(child, SIGSTOP);
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        ASSERT_TRUE(reported && child > 0);
        // Gone, or a zombie nobody needs.
        const bool gone = StateBecomes(child, [](char state) { return state == 0 || state == 'Z'; });
        if (!gone)
            kill(child, SIGKILL); // leave nothing behind when the test fails
        EXPECT_TRUE(gone);
    }
}

TEST_F(Decoder, TimeTheProgramSpentStoppedIsNotCountedAgainstThePicture)
{
    // A program and its decoder stopped together (as by Ctrl+Z) for longer than the time limit,
    // in the middle of a picture that takes a quarter of the limit.
    constexpr auto kLimit = std::chrono::seconds(2);
    const std::string slow = FakeRequest("slow");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) { // reports its decoder, then whether the slow picture loaded
        PictureDecoder decoder(GALVIZER_FAKE_DECODER, kLimit);
        FreeImage_Unload(decoder.Load(FakeRequest("valid").c_str()));
        const pid_t child = decoder.DecoderProcessId();
        if (write(report[1], &child, sizeof child) != sizeof child)
            _exit(1);
        FIBITMAP *bitmap = decoder.Load(slow.c_str());
        const bool loaded = bitmap != nullptr;
        _exit(write(report[1], &loaded, sizeof loaded) == sizeof loaded ? 0 : 1);
    }
    close(report[1]);
    pid_t child = 0;
    const bool started = ReadWithin(report[0], child) && child > 0 && Seen(slow);
    bool stopped = false, loaded = false;
    if (started) {
        kill(program, SIGSTOP);
        kill(child, SIGSTOP);
        const auto isStopped = [](char state) { return state == 'T'; };
        stopped = StateBecomes(program, isStopped) && StateBecomes(child, isStopped);
        std::this_thread::sleep_for(kLimit + std::chrono::seconds(1));
        kill(child, SIGCONT);
        kill(program, SIGCONT);
    }
    const bool answered = started && ReadWithin(report[0], loaded);
    close(report[0]);
    kill(program, SIGKILL); // its decoder follows it
    waitpid(program, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(answered);
    EXPECT_TRUE(loaded);
}

// Where each descriptor of the process points ("socket:[...]", a path, ...), by number. One
// closed while the folder is read is left out: a lean decoder frees its pixel memory just after
// its reply.
std::map<int, std::string> Descriptors(pid_t pid)
{
    std::map<int, std::string> targets;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (error == std::errc::no_such_file_or_directory)
            continue;
        targets[std::stoi(entry.path().filename().string())] = error ? "?" : target.string();
    }
    return targets;
}

TEST_F(Decoder, StartsWithTheDescriptorsOfItsProtocolAndNoOthers)
{
    // A file this process holds open without close-on-exec, as any part of the program might.
    const std::string strayPath = folder.filePath("album-page.html").toStdString();
    const int stray = open(strayPath.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(stray, 0);
    const std::string strayTarget = std::filesystem::canonical(strayPath).string();
    const std::string ourStderr = Descriptors(getpid()).at(STDERR_FILENO);
    for (const auto mode : {PictureDecoder::Mode::Quick, PictureDecoder::Mode::Lean}) {
        PictureDecoder decoder(PictureDecoder::DefaultDecoderPath(), PictureDecoder::kDefaultTimeLimit, mode);
        ExpectGoodLoads(decoder);
        const pid_t child = decoder.DecoderProcessId();
        ASSERT_GT(child, 0);
        const auto targets = Descriptors(child);
        EXPECT_EQ(targets.at(STDIN_FILENO), "/dev/null");
        EXPECT_EQ(targets.at(STDOUT_FILENO), "/dev/null");
        EXPECT_EQ(targets.at(3).rfind("socket:", 0), 0U) << targets.at(3);
        EXPECT_EQ(targets.at(4).rfind("pipe:", 0), 0U) << targets.at(4);
        // Beyond those, only what the decoder made itself: its message pipe (standard error
        // included), the copy of our standard error it passes messages on to, its pixel memfd.
        for (const auto &[fd, target] : targets) {
            SCOPED_TRACE(std::to_string(fd) + " -> " + target);
            EXPECT_NE(target, strayTarget);
            if (fd >= STDERR_FILENO && fd != 3 && fd != 4) {
                EXPECT_TRUE(target == ourStderr || target.rfind("pipe:", 0) == 0
                            || target.rfind("/memfd:galvizer-picture", 0) == 0);
            }
        }
    }
    close(stray);
}

} // namespace

namespace {

// The fake decoder's 2 x 1 picture as its bytes (B, G, R of each pixel); empty for none.
std::string Pixels(FIBITMAP *bitmap)
{
    std::string bytes;
    for (unsigned x = 0; bitmap && x < FreeImage_GetWidth(bitmap); ++x) {
        RGBQUAD c{};
        FreeImage_GetPixelColor(bitmap, x, 0, &c);
        bytes += {static_cast<char>(c.rgbBlue), static_cast<char>(c.rgbGreen), static_cast<char>(c.rgbRed)};
    }
    return bytes;
}

const std::string kBlueYellow("\xFF\x00\x00\x00\xFF\xFF", 6);
const std::string kCyanMagenta("\xFF\xFF\x00\xFF\x00\xFF", 6);

struct Misbehaviour {
    const char *name;
    const char *request;
    bool loads; // its first answer is sound and is taken; the decoder is kept
};

void PrintTo(const Misbehaviour &misbehaviour, std::ostream *out) { *out << misbehaviour.name; }

class DecoderMisbehaviour : public Decoder, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(DecoderMisbehaviour, LeavesNoDescriptorOpenAndTheNextRequestGetsItsOwnPixels)
{
    PictureDecoder decoder(GALVIZER_FAKE_DECODER);
    ExpectFakeLoads(decoder); // a decoder runs before and after
    const std::size_t before = Descriptors(getpid()).size();

    const std::string request = FakeRequest(GetParam().request);
    WriteFile(request, kBlueYellow);
    const Bitmap first(decoder.Load(request.c_str()));
    EXPECT_EQ(Pixels(first.get()), GetParam().loads ? kBlueYellow : "");
    if (GetParam().loads) { // the decoder is kept: whatever more it sends is waiting by now
        ASSERT_TRUE(Answered(request));
    }

    const std::string next = FakeRequest("valid");
    WriteFile(next, kCyanMagenta);
    const Bitmap second(decoder.Load(next.c_str()));
    EXPECT_EQ(Pixels(second.get()), kCyanMagenta);
    EXPECT_EQ(Descriptors(getpid()).size(), before);
}

const Misbehaviour kMisbehaviours[] = {
    {"TwoDescriptorsInOneReply", "two-fds", false},
    {"DescriptorsInTwoControlMessages", "fds-in-two-messages", false},
    {"MoreDescriptorsThanAReplyHasRoomFor", "many-fds", false},
    {"AnswersOneRequestTwice", "twice", true},
    {"RepliesWithAnotherRequestsSerial", "wrong-serial", false},
};

INSTANTIATE_TEST_SUITE_P(Replies, DecoderMisbehaviour, ::testing::ValuesIn(kMisbehaviours),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Decoder, ShutdownEndsTheWaitForADecoderThatClosedItsSocketWithoutAVerdict)
{
    PictureDecoder decoder(GALVIZER_FAKE_DECODER);
    const std::string request = FakeRequest("close-socket-once");
    auto pending = std::async(std::launch::async, [&] { return Bitmap(decoder.Load(request.c_str())); });
    const ShutdownOnExit guard{decoder};
    ASSERT_TRUE(Answered(request));
    // The load finds the socket closed at once and waits up to a second for the decoder to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    decoder.Shutdown();
    ASSERT_EQ(pending.wait_for(std::chrono::milliseconds(500)), std::future_status::ready);
    EXPECT_FALSE(pending.get());
    // Abandoned, not refused: another decoder still tries the file.
    PictureDecoder other(GALVIZER_FAKE_DECODER);
    EXPECT_TRUE(Bitmap(other.Load(request.c_str())));
}

TEST_F(Decoder, WaitsCutShortBySignalsAddUpToTheTimeLimit)
{
    // A signal every fraction of a millisecond ends each of the load's waits early.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = [](int) {};
    ASSERT_EQ(sigaction(SIGUSR1, &ignore, &previous), 0);
    const std::chrono::milliseconds limit(200 * sanitizers::kTimeScale);
    PictureDecoder decoder(GALVIZER_FAKE_DECODER, limit);
    ExpectFakeLoads(decoder);
    const std::string hang = FakeRequest("hang");
    std::atomic<bool> done = false;
    FIBITMAP *bitmap = nullptr;
    std::thread loader([&] {
        bitmap = decoder.Load(hang.c_str());
        done = true;
    });
    // Counted whole milliseconds cut short, waits of less than one would never add up.
    const auto until = std::chrono::steady_clock::now() + 5 * limit;
    while (!done && std::chrono::steady_clock::now() < until) {
        pthread_kill(loader.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const bool overran = done;
    decoder.Shutdown(); // ends the load when the limit was never reached
    loader.join();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(overran);
    EXPECT_EQ(bitmap, nullptr);
}

} // namespace
