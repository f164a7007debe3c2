#include "engine/picture_decoder.h"

#include "engine/decoder_protocol.h"
#include "engine/file_version.h"
#include "engine/picture_library.h"
#include "platform/core/sanitizers.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using decoder_protocol::ReadExactly;
using decoder_protocol::Reply;

// Closes a descriptor when it leaves scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd(fd) {}
    UniqueFd(UniqueFd &&other) noexcept : fd(other.release()) {}
    ~UniqueFd()
    {
        if (fd >= 0)
            close(fd);
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int get() const { return fd; }
    int release() { return std::exchange(fd, -1); }

private:
    int fd;
};

// A new bitmap of the reply's shape when it is one the decoder may send (at most 8 bits per
// channel, within the pixel and byte limits), else null.
BitmapPtr AllocateShape(const Reply &reply)
{
    const unsigned bpp = reply.bpp;
    const unsigned long long pixels = 1ULL * reply.width * reply.height;
    const unsigned long long bytes = (1ULL * reply.width * bpp + 31) / 32 * 4 * reply.height;
    if (reply.imageType != FIT_BITMAP
        || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) || pixels == 0
        || pixels > PictureLibrary::kMaxPixels || bytes > PictureLibrary::kMaxBitmapBytes)
        return nullptr;
    return BitmapPtr(FreeImage_AllocateT(FIT_BITMAP, static_cast<int>(reply.width),
                                         static_cast<int>(reply.height), static_cast<int>(bpp), reply.redMask,
                                         reply.greenMask, reply.blueMask));
}

// Rebuilds the decoded picture from a reply, the texts that follow it and its memfd, with the
// captions and damage note as its tags. Everything the decoder sent is
// checked against what this process allocated before it is used. Null for a reply that does not
// describe a sound picture. The bitmap is allocated only now that the picture is here, and the
// pixels are read into it, so that this process holds one copy of them.
FIBITMAP *RebuildBitmap(const Reply &reply, int pixelsFd, const char *text)
{
    if (pixelsFd < 0)
        return nullptr;
    BitmapPtr bitmap = AllocateShape(reply);
    if (!bitmap)
        return nullptr;
    const unsigned bpp = reply.bpp;
    const bool palettised = reply.imageType == FIT_BITMAP && bpp <= 8;
    if (reply.paletteColors != (palettised ? 1U << bpp : 0U)
        || reply.transparencyCount > (palettised ? 256U : 0U))
        return nullptr;
    const unsigned long long pixelBytes = 1ULL * FreeImage_GetPitch(bitmap.get()) * reply.height;
    if (reply.pitch != FreeImage_GetPitch(bitmap.get()) || reply.pixelBytes != pixelBytes)
        return nullptr;
    const unsigned long long paletteBytes = 1ULL * reply.paletteColors * sizeof(RGBQUAD);
    struct stat info {};
    if (fstat(pixelsFd, &info) != 0
        || static_cast<unsigned long long>(info.st_size)
               < pixelBytes + paletteBytes + reply.transparencyCount)
        return nullptr;

    // Only a memfd the decoder can no longer shrink under us; anything else answers -1.
    const int seals = fcntl(pixelsFd, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0)
        return nullptr;
    if (!ReadExactly(pixelsFd, FreeImage_GetBits(bitmap.get()), pixelBytes, 0))
        return nullptr;
    off_t offset = static_cast<off_t>(pixelBytes);
    if (paletteBytes && !ReadExactly(pixelsFd, FreeImage_GetPalette(bitmap.get()), paletteBytes, offset))
        return nullptr;
    offset += static_cast<off_t>(paletteBytes);
    if (reply.transparencyCount) {
        BYTE table[256];
        if (!ReadExactly(pixelsFd, table, reply.transparencyCount, offset))
            return nullptr;
        FreeImage_SetTransparencyTable(bitmap.get(), table, static_cast<int>(reply.transparencyCount));
    }
    FreeImage_SetDotsPerMeterX(bitmap.get(), reply.dotsPerMeterX);
    FreeImage_SetDotsPerMeterY(bitmap.get(), reply.dotsPerMeterY);

    for (int i = 0; i < decoder_protocol::kCaptionCount; ++i) {
        const auto &caption = PictureLibrary::kCaptionTags[i];
        if (reply.captionPresent[i]
            && !PictureLibrary::WriteCaptionTag(bitmap.get(), caption.model, caption.key,
                                                std::string(text, reply.captionBytes[i])))
            return nullptr;
        text += reply.captionBytes[i];
    }
    const auto &damage = PictureLibrary::kDamageTag;
    if (reply.damageBytes
        && !PictureLibrary::WriteCaptionTag(bitmap.get(), damage.model, damage.key,
                                            std::string(text, reply.damageBytes)))
        return nullptr;
    return bitmap.release();
}

// Every descriptor a received message brought, in any of its control messages: a faulty decoder
// may send more than the one a reply carries, and each must be closed.
std::vector<UniqueFd> ReceivedDescriptors(msghdr &header)
{
    std::vector<UniqueFd> fds;
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len < CMSG_LEN(0))
            continue;
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof fd, sizeof fd);
            fds.emplace_back(fd);
        }
    }
    return fds;
}

// Adds `setting` to the colon-separated list of the variable `name` in `environment`.
void AddToList(std::vector<std::string> &environment, const std::string &name, const std::string &setting)
{
    const std::string prefix = name + "=";
    for (std::string &entry : environment)
        if (entry.rfind(prefix, 0) == 0) {
            entry += (entry.size() > prefix.size() ? ":" : "") + setting;
            return;
        }
    environment.push_back(prefix + setting);
}

// This process's environment, with malloc told to back large blocks by huge pages: in a fresh
// 4 KB-paged bitmap every page costs a fault, which costs more than decoding it twice over.
std::vector<std::string> DecoderEnvironment()
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    AddToList(environment, "GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");
    // AddressSanitizer would catch a decoder's crash and make it an exit of its own, which says
    // nothing about the file: a crash signal has to end the decoder, as it does outside such builds.
    if (kAddressSanitizer)
        AddToList(environment, "ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0");
    return environment;
}

// Moves a descriptor above those the decoder is given (kSocketFd, kLifelineFd), so that no dup2
// onto them overwrites another one or keeps close-on-exec set.
int AboveDecoderFds(int fd)
{
    if (fd < 0 || fd > decoder_protocol::kLifelineFd)
        return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, decoder_protocol::kLifelineFd + 1);
    close(fd);
    return moved;
}

// Signals by which a decoder dies of what it was decoding; any other end (SIGKILL, SIGTERM, SIGHUP,
// SIGINT, SIGQUIT, SIGPIPE, an exit of its own) came from outside and says nothing about the file.
bool IsCrashSignal(int signal)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
    case SIGABRT:
    case SIGSYS:
    case SIGTRAP:
        return true;
    default:
        return false;
    }
}

// Whether the process is stopped (state T, or t under a tracer) as /proc shows it now.
bool IsStopped(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const auto close = stat.rfind(')'); // the name before it may hold anything, ')' included
    return close != std::string::npos && stat.size() > close + 2
           && (stat[close + 2] == 'T' || stat[close + 2] == 't');
}

// Files whose decoding crashed a decoder, ran out of time or was answered with nonsense, in any
// decoder of this process (the run decodes ahead in decoders of its own): they are not tried
// again until they change. Never destroyed, so that a decoder in use at exit can still ask.
class FailedFiles {
public:
    static FailedFiles &Instance()
    {
        static auto *files = new FailedFiles;
        return *files;
    }
    bool Contains(const FileVersion &version)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return versions.count(version) != 0;
    }
    void Add(const FileVersion &version)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        versions.insert(version);
    }

private:
    std::mutex mutex;
    std::set<FileVersion> versions;
};

} // namespace

struct PictureDecoder::Impl {
    enum class Outcome {
        Answered,    // the decoder replied (the picture loaded or not)
        Unread,      // the decoder ended without reading the request
        Failed,      // the decoder crashed, ran out of time or answered nonsense on this picture
        Interrupted, // the decoder was killed or stopped from outside, or exited without a reply
        Abandoned,   // Shutdown was called, or the caller abandoned the load
    };

    // The time limit is counted in slices of at most this length (see Receive).
    static constexpr std::chrono::milliseconds kSlice{100};
    // A decoder seen stopped is looked at again after this long before it is ended: a program
    // and its decoders continued together may look before the decoder's continue has landed.
    static constexpr std::chrono::milliseconds kStopGrace{20};

    std::string decoderPath;
    std::chrono::milliseconds timeLimit;
    Mode mode = Mode::Quick;
    std::mutex mutex;
    std::atomic<pid_t> pid = 0;
    pid_t owner = 0; // the process that started the decoder; a forked child must not end it
    int socket = -1;
    int lifeline = -1;        // writing end of the decoder's lifeline pipe; never written
    std::uint32_t serial = 0; // of the latest request
    // Readable once Shutdown was called; lives as long as the object.
    int shutdownFd = eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> shuttingDown = false;
    std::vector<char> message = std::vector<char>(decoder_protocol::kMaxReplyBytes);

    bool Start();
    int Stop();
    bool StaysStopped() const;
    bool HasUnaskedMessage() const;
    Outcome Ended();
    bool Send(const std::string &path, unsigned boxWidth, unsigned boxHeight);
    FIBITMAP *Receive(Outcome &outcome, bool preview, unsigned &fullWidth, unsigned &fullHeight,
                      int abandonFd);
};

bool PictureDecoder::Impl::Start()
{
    int ends[2], pipeEnds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    UniqueFd ours(AboveDecoderFds(ends[0])), theirs(AboveDecoderFds(ends[1]));
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    UniqueFd lifelineRead(AboveDecoderFds(pipeEnds[0])), lifelineWrite(AboveDecoderFds(pipeEnds[1]));
    if (ours.get() < 0 || theirs.get() < 0 || lifelineRead.get() < 0 || lifelineWrite.get() < 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), decoder_protocol::kSocketFd);
    posix_spawn_file_actions_adddup2(&actions, lifelineRead.get(), decoder_protocol::kLifelineFd);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else this process has open without close-on-exec (a picture, an album's file being
    // written) goes along: a decoder lives long and would keep it open.
    const bool closing =
        posix_spawn_file_actions_addclosefrom_np(&actions, decoder_protocol::kLifelineFd + 1) == 0;
    // The decoder starts with default signal handling whatever this process has changed.
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char lean[] = "--lean";
    char *argv[] = {decoderPath.data(), mode == Mode::Lean ? lean : nullptr, nullptr};
    std::vector<std::string> environment = DecoderEnvironment();
    std::vector<char *> envp;
    for (auto &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int failed =
        !closing || posix_spawn(&child, decoderPath.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        return false;
    pid = child;
    owner = getpid();
    socket = ours.release();
    lifeline = lifelineWrite.release();
    return true;
}

// Ends the decoder (SIGKILL, unless it has ended already) and reaps it; answers its wait status,
// 0 when there was none to reap.
int PictureDecoder::Impl::Stop()
{
    for (int *fd : {&socket, &lifeline}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    int status = 0;
    if (pid > 0 && owner == getpid()) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid = 0;
    return status;
}

// Whether the decoder is stopped and still is a moment later.
bool PictureDecoder::Impl::StaysStopped() const
{
    if (pid <= 0 || !IsStopped(pid))
        return false;
    std::this_thread::sleep_for(kStopGrace);
    return IsStopped(pid);
}

// Whether a message waits while no request is outstanding: a reply no request asked for (a decoder
// that answered one twice) or the end of a decoder that died while idle.
bool PictureDecoder::Impl::HasUnaskedMessage() const
{
    pollfd waiting{socket, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0;
}

// The decoder closed its socket after it took the request: it is ending. Whether that is the
// file's fault depends on how it ends: a crash signal is; a kill or an exit of its own is not,
// and costs only this load: the next one of the same file starts a fresh decoder on it. The
// kernel's out-of-memory killer sends SIGKILL, so a picture that makes the decoder run out of
// memory and be killed every time costs every load of it (the run's three attempts) and no
// more; it is not refused for the rest of the session. Shutdown ends the wait at once.
PictureDecoder::Impl::Outcome PictureDecoder::Impl::Ended()
{
    // A decoder that closes its socket and lives on does not follow the protocol.
    // (Called through syscall: glibc 2.36 declares pidfd_open without C linkage.)
    const UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid.load(), 0)));
    pollfd ready[2] = {{process.get(), POLLIN, 0}, {shutdownFd, POLLIN, 0}};
    int n;
    do {
        n = process.get() >= 0 ? poll(ready, 2, 1000) : -1;
    } while (n < 0 && errno == EINTR);
    const int status = Stop();
    if (n > 0 && ready[1].revents)
        return Outcome::Abandoned;
    if (n <= 0 || (WIFSIGNALED(status) && IsCrashSignal(WTERMSIG(status))))
        return Outcome::Failed;
    return Outcome::Interrupted;
}

bool PictureDecoder::Impl::Send(const std::string &path, unsigned boxWidth, unsigned boxHeight)
{
    std::vector<char> request(sizeof(decoder_protocol::Request) + path.size());
    const decoder_protocol::Request header{decoder_protocol::kRequestMagic, ++serial,
                                           static_cast<std::uint32_t>(path.size()), boxWidth, boxHeight};
    std::memcpy(request.data(), &header, sizeof header);
    std::memcpy(request.data() + sizeof header, path.data(), path.size());
    ssize_t sent;
    do {
        sent = send(socket, request.data(), request.size(), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(request.size());
}

FIBITMAP *PictureDecoder::Impl::Receive(Outcome &outcome, bool preview, unsigned &fullWidth,
                                        unsigned &fullHeight, int abandonFd)
{
    outcome = Outcome::Failed;
    // The limit counts only time in which the decoder could run. It is waited out in short
    // slices, each counted at most at its own length: when this process is stopped (Ctrl+Z, a
    // debugger, a freezer) in the middle of one, the time it stood still is not counted. And a
    // decoder found stopped by itself is ended at once instead of being waited for. Slices are
    // counted at the clock's own precision: many polls cut short by signals still add up.
    using Clock = std::chrono::steady_clock;
    Clock::duration counted{0};
    for (;;) {
        if (counted >= timeLimit) {
            Stop(); // too slow: the picture counts as not loadable
            return nullptr;
        }
        const auto slice = std::min<Clock::duration>(kSlice, timeLimit - counted);
        const auto start = Clock::now();
        // A caller without an abandoning descriptor has its entry ignored by poll (fd -1).
        pollfd ready[3] = {{socket, POLLIN, 0}, {shutdownFd, POLLIN, 0}, {abandonFd, POLLIN, 0}};
        const int n =
            poll(ready, 3, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
        counted += std::min(slice, Clock::now() - start);
        if (n > 0 && (ready[1].revents || ready[2].revents)) {
            Stop();
            outcome = Outcome::Abandoned;
            return nullptr;
        }
        if (n > 0)
            break;
        if ((n < 0 && errno != EINTR) || StaysStopped()) {
            Stop();
            outcome = Outcome::Interrupted;
            return nullptr;
        }
    }

    iovec data{message.data(), message.size()};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t received;
    do {
        received = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    // Closed when this call ends, whatever the reply; only the pixels' memfd is read before that.
    std::vector<UniqueFd> brought;
    if (received >= 0)
        brought = ReceivedDescriptors(header);
    // A socket closed with our request still in its queue reports a reset; one that read it
    // and then ended (crash, abort, kill, exit) reports end of file.
    if (received < 0) {
        outcome = errno == ECONNRESET ? Outcome::Unread : Outcome::Interrupted;
        Stop();
        return nullptr;
    }
    if (received == 0) {
        outcome = Ended();
        return nullptr;
    }
    const int pixelsFd = brought.size() == 1 ? brought.front().get() : -1;

    Reply reply{};
    if (received < static_cast<ssize_t>(sizeof reply) || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        Stop();
        return nullptr;
    }
    std::memcpy(&reply, message.data(), sizeof reply);
    std::size_t textBytes = reply.damageBytes;
    // A reply to another request (one answered twice) is no answer to this one.
    bool sound = reply.magic == decoder_protocol::kReplyMagic && reply.serial == serial && reply.loaded <= 1
                 && reply.damageBytes <= decoder_protocol::kMaxDamageBytes;
    for (int i = 0; i < decoder_protocol::kCaptionCount; ++i) {
        sound = sound && reply.captionPresent[i] <= 1
                && reply.captionBytes[i] <= decoder_protocol::kMaxCaptionBytes
                && (reply.captionPresent[i] || reply.captionBytes[i] == 0);
        textBytes += reply.captionBytes[i];
    }
    if (!sound || static_cast<std::size_t>(received) != sizeof reply + textBytes) {
        Stop();
        return nullptr;
    }
    if (!reply.loaded) {
        outcome = Outcome::Answered;
        return nullptr;
    }
    // A full-size picture is its own full size; a preview's is no smaller than what came.
    if (!preview) {
        reply.fullWidth = reply.width;
        reply.fullHeight = reply.height;
    }
    FIBITMAP *bitmap = reply.fullWidth >= reply.width && reply.fullHeight >= reply.height
                               && 1ULL * reply.fullWidth * reply.fullHeight <= PictureLibrary::kMaxPixels
                           ? RebuildBitmap(reply, pixelsFd, message.data() + sizeof reply)
                           : nullptr;
    if (!bitmap) {
        Stop(); // a reply that does not add up: trust this decoder no further
        return nullptr;
    }
    outcome = Outcome::Answered;
    fullWidth = reply.fullWidth;
    fullHeight = reply.fullHeight;
    return bitmap;
}

PictureDecoder::PictureDecoder(std::string decoderPath, std::chrono::milliseconds timeLimit, Mode mode)
    : impl(std::make_unique<Impl>())
{
    impl->decoderPath = std::move(decoderPath);
    impl->timeLimit = timeLimit;
    impl->mode = mode;
}

PictureDecoder::~PictureDecoder()
{
    impl->Stop();
    if (impl->shutdownFd >= 0)
        close(impl->shutdownFd);
}

void PictureDecoder::Shutdown()
{
    impl->shuttingDown = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(impl->shutdownFd, &one, sizeof one);
}

PictureDecoder &PictureDecoder::Shared()
{
    static PictureDecoder decoder(DefaultDecoderPath());
    return decoder;
}

std::string PictureDecoder::DefaultDecoderPath()
{
    std::error_code error;
    const auto beside =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "galvizer-decoder";
    if (!error && access(beside.c_str(), X_OK) == 0)
        return beside.string();
    return GALVIZER_DECODER_FALLBACK;
}

FIBITMAP *PictureDecoder::Load(const char *path)
{
    unsigned fullWidth = 0, fullHeight = 0;
    return LoadPreview(path, 0, 0, fullWidth, fullHeight);
}

FIBITMAP *PictureDecoder::LoadPreview(const char *path, unsigned boxWidth, unsigned boxHeight,
                                      unsigned &fullWidth, unsigned &fullHeight, int abandonFd)
{
    fullWidth = fullHeight = 0;
    const std::lock_guard<std::mutex> lock(impl->mutex);
    if (!path || !*path || impl->shuttingDown)
        return nullptr;
    // The decoder keeps the working folder it started in; this process may have moved since.
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (error || absolute.size() > decoder_protocol::kMaxPathBytes)
        return nullptr;
    // Only regular files are pictures (the decoder checks again on the file it opens); and one
    // that crashed the decoder or ran out of time does so again: both answer at once.
    struct stat info {};
    if (stat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    const FileVersion version = FileVersion::Of(info);
    if (FailedFiles::Instance().Contains(version))
        return nullptr;
    PictureLibrary::Initialise();
    // A decoder that died while idle is found out by the send or by a request it never read;
    // one fresh start is tried then. One that died on the picture gives null.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Stopped while idle: no reason to make this picture wait for it. Holding a message no
        // request asked for: its next reply could be that one.
        if (impl->socket >= 0 && (impl->StaysStopped() || impl->HasUnaskedMessage()))
            impl->Stop();
        if (impl->socket < 0 && !impl->Start())
            return nullptr;
        if (!impl->Send(absolute, boxWidth, boxHeight)) {
            impl->Stop();
            continue;
        }
        Impl::Outcome outcome;
        FIBITMAP *bitmap =
            impl->Receive(outcome, boxWidth != 0 || boxHeight != 0, fullWidth, fullHeight, abandonFd);
        if (outcome == Impl::Outcome::Failed)
            FailedFiles::Instance().Add(version);
        if (outcome != Impl::Outcome::Unread)
            return bitmap;
    }
    return nullptr;
}

pid_t PictureDecoder::DecoderProcessId() const { return impl->pid; }
