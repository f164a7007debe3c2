// galvizer-decoder: decodes one picture at a time for the program, so that a file that crashes
// FreeImage kills only this process. Talks over the socket on descriptor 3 (decoder_protocol.h).
#include "engine/decoder_protocol.h"
#include "engine/image_loader.h"
#include "engine/picture_library.h"
#include "platform/core/sanitizers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using decoder_protocol::kSocketFd;
using decoder_protocol::Reply;
using decoder_protocol::WriteAll;

// Room for the biggest bitmap allowed (PictureLibrary::kMaxBitmapBytes) twice over (a wide
// picture and its conversion, or a picture and its turned copy) and the library itself; a bomb
// that gets past the header check fails to allocate instead.
constexpr rlim_t kAddressSpaceLimit = 2 * PictureLibrary::kMaxBitmapBytes + (384ULL << 20);
// The pixel buffer is kept between pictures up to this size; a bigger one is given back.
constexpr std::size_t kKeptBytes = 256U << 20;
// A decoder idle this long gives its buffer back as well: while the program decodes in its other
// decoders, this one would hold a picture's worth for nothing.
constexpr int kIdleReleaseMs = 1000;

void LimitResources()
{
    // A sanitizer build runs its decoders without the limit: AddressSanitizer reserves far more
    // address space for its shadow memory than the limit allows, and the decoder could not start.
    if (!kAddressSanitizer) {
        const rlimit addressSpace{kAddressSpaceLimit, kAddressSpaceLimit};
        setrlimit(RLIMIT_AS, &addressSpace);
    }
    const rlimit noCore{0, 0}; // a crash here is expected now and then; no core files
    setrlimit(RLIMIT_CORE, &noCore);
}

// Has the kernel kill this process once the program has gone, even when this process is stopped
// (SIGKILL reaches a stopped process) or busy with a picture that never finishes: the hang-up of
// the lifeline pipe sends the signal set here. PR_SET_PDEATHSIG would fire when the program's
// thread that started us ends instead.
void WatchProgram()
{
    using decoder_protocol::kLifelineFd;
    if (fcntl(kLifelineFd, F_SETOWN, getpid()) != 0 || fcntl(kLifelineFd, F_SETSIG, SIGKILL) != 0
        || fcntl(kLifelineFd, F_SETFL, O_ASYNC | O_NONBLOCK) != 0)
        _exit(1);
    pollfd lifeline{kLifelineFd, POLLIN, 0};
    if (poll(&lifeline, 1, 0) != 0) // gone already, or a program that writes to it
        _exit(0);
}

// Passes what the libraries print to stderr (FreeImage's messages and those libtiff and others
// print themselves) on to the program's stderr, at most kMessageBytes per picture: one damaged
// file can make a library complain for every row.
class MessageGate {
public:
    static constexpr std::size_t kMessageBytes = 4096;

    // From here on, stderr is a pipe that a thread of this process reads.
    void Open()
    {
        int ends[2];
        const int program = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, decoder_protocol::kLifelineFd + 1);
        if (program < 0 || pipe2(ends, O_CLOEXEC) != 0)
            return;
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        std::thread([this, program, reader = ends[0]] { Forward(reader, program); }).detach();
    }

    void StartPicture() { allowance = kMessageBytes; }

private:
    void Forward(int reader, int program)
    {
        static constexpr char kCut[] = "galvizer-decoder: further messages of this picture are left out\n";
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(reader, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            std::size_t left = allowance.load();
            std::size_t passed;
            do {
                passed = std::min(left, static_cast<std::size_t>(got));
            } while (!allowance.compare_exchange_weak(left, left - passed));
            if (passed > 0)
                WriteAll(program, chunk, passed);
            if (passed < static_cast<std::size_t>(got) && left > 0)
                WriteAll(program, kCut, sizeof kCut - 1);
        }
    }

    static void WriteAll(int fd, const char *bytes, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = write(fd, bytes, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    std::atomic<std::size_t> allowance{kMessageBytes};
};

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(std::string text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t size = limit;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    text.resize(size);
    return text;
}

// The memfd the pixels cross in, kept from picture to picture so that its pages are reused.
class PixelBuffer {
public:
    // Writes the bits, palette and transparency table; false on failure.
    bool Fill(FIBITMAP *bitmap, const Reply &reply)
    {
        const off_t paletteBytes = static_cast<off_t>(reply.paletteColors * sizeof(RGBQUAD));
        const auto pixelBytes = static_cast<off_t>(reply.pixelBytes);
        const off_t size = pixelBytes + paletteBytes + reply.transparencyCount;
        if (fd >= 0 && size > capacity)
            Release();
        if (fd < 0) {
            fd = memfd_create("galvizer-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (fd < 0 || ftruncate(fd, size) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
                Release();
                return false;
            }
            capacity = size;
        }
        // The reply says how many bytes count; a larger buffer keeps stale bytes past them.
        return WriteAll(fd, FreeImage_GetBits(bitmap), reply.pixelBytes, 0)
               && (!paletteBytes || WriteAll(fd, FreeImage_GetPalette(bitmap), paletteBytes, pixelBytes))
               && (!reply.transparencyCount
                   || WriteAll(fd, FreeImage_GetTransparencyTable(bitmap), reply.transparencyCount,
                               pixelBytes + paletteBytes));
    }

    void ReleaseIfLarge()
    {
        if (capacity > static_cast<off_t>(kKeptBytes))
            Release();
    }

    int Descriptor() const { return fd; }

    void Release()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        capacity = 0;
    }

private:
    int fd = -1;
    off_t capacity = 0;
};

// The reply for a decoded picture (null: none), with its pixels put in the buffer and its
// caption texts and damage note in `texts`.
Reply Prepare(FIBITMAP *bitmap, PixelBuffer &buffer, std::string &texts)
{
    Reply reply{};
    reply.magic = decoder_protocol::kReplyMagic;
    if (bitmap && FreeImage_HasPixels(bitmap) && FreeImage_GetImageType(bitmap) == FIT_BITMAP) {
        reply.imageType = FreeImage_GetImageType(bitmap);
        reply.width = FreeImage_GetWidth(bitmap);
        reply.height = FreeImage_GetHeight(bitmap);
        reply.bpp = FreeImage_GetBPP(bitmap);
        reply.pitch = FreeImage_GetPitch(bitmap);
        reply.redMask = FreeImage_GetRedMask(bitmap);
        reply.greenMask = FreeImage_GetGreenMask(bitmap);
        reply.blueMask = FreeImage_GetBlueMask(bitmap);
        reply.paletteColors = FreeImage_GetPalette(bitmap) ? FreeImage_GetColorsUsed(bitmap) : 0;
        reply.transparencyCount =
            FreeImage_GetTransparencyTable(bitmap) ? FreeImage_GetTransparencyCount(bitmap) : 0;
        reply.dotsPerMeterX = FreeImage_GetDotsPerMeterX(bitmap);
        reply.dotsPerMeterY = FreeImage_GetDotsPerMeterY(bitmap);
        reply.pixelBytes = 1ULL * reply.pitch * reply.height;
        for (int i = 0; i < decoder_protocol::kCaptionCount; ++i) {
            const auto &tag = PictureLibrary::kCaptionTags[i];
            if (const auto text = PictureLibrary::ReadCaptionTag(bitmap, tag.model, tag.key)) {
                const std::string cut = CutUtf8(*text, decoder_protocol::kMaxCaptionBytes);
                reply.captionPresent[i] = 1;
                reply.captionBytes[i] = static_cast<std::uint32_t>(cut.size());
                texts += cut;
            }
        }
        const auto &damage = PictureLibrary::kDamageTag;
        if (const auto note = PictureLibrary::ReadCaptionTag(bitmap, damage.model, damage.key)) {
            const std::string cut = CutUtf8(*note, decoder_protocol::kMaxDamageBytes);
            reply.damageBytes = static_cast<std::uint32_t>(cut.size());
            texts += cut;
        }
        reply.loaded = buffer.Fill(bitmap, reply) ? 1 : 0;
    }
    if (!reply.loaded) { // nothing but the verdict
        reply = Reply{};
        reply.magic = decoder_protocol::kReplyMagic;
        texts.clear();
    }
    return reply;
}

bool SendReply(const Reply &reply, const std::string &texts, int pixelsFd)
{
    std::vector<char> message(sizeof reply + texts.size());
    std::memcpy(message.data(), &reply, sizeof reply);
    std::memcpy(message.data() + sizeof reply, texts.data(), texts.size());
    iovec data{message.data(), message.size()};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (pixelsFd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&header);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &pixelsFd, sizeof pixelsFd);
    }
    ssize_t sent;
    do {
        sent = sendmsg(kSocketFd, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(message.size());
}

} // namespace

// "--lean": the pixel buffer is given back after every picture (PictureDecoder::Mode::Lean).
int main(int argc, char **argv)
{
    const bool lean = argc > 1 && std::strcmp(argv[1], "--lean") == 0;
    LimitResources();
    WatchProgram();
    static MessageGate messages; // read by its thread until the process ends
    messages.Open();
    PictureLibrary::Initialise();
    std::vector<char> request(sizeof(decoder_protocol::Request) + decoder_protocol::kMaxPathBytes);
    PixelBuffer buffer;
    for (;;) {
        pollfd next{kSocketFd, POLLIN, 0};
        if (poll(&next, 1, kIdleReleaseMs) == 0)
            buffer.Release();
        ssize_t received;
        do {
            received = recv(kSocketFd, request.data(), request.size(), 0);
        } while (received < 0 && errno == EINTR);
        if (received <= 0)
            return 0; // the program has gone
        decoder_protocol::Request header{};
        if (static_cast<std::size_t>(received) < sizeof header)
            return 1;
        std::memcpy(&header, request.data(), sizeof header);
        if (header.magic != decoder_protocol::kRequestMagic
            || header.pathBytes != static_cast<std::size_t>(received) - sizeof header)
            return 1;
        const std::string path(request.data() + sizeof header, header.pathBytes);
        messages.StartPicture();
        unsigned fullWidth = 0, fullHeight = 0;
        FIBITMAP *bitmap = path.find('\0') == std::string::npos ? LoadPreviewFileInProcess(
                               path.c_str(), header.boxWidth, header.boxHeight, fullWidth, fullHeight)
                                                                : nullptr;
        std::string texts;
        Reply reply = Prepare(bitmap, buffer, texts);
        reply.serial = header.serial;
        if (reply.loaded) {
            reply.fullWidth = fullWidth;
            reply.fullHeight = fullHeight;
        }
        if (bitmap)
            FreeImage_Unload(bitmap); // gone before the program copies the pixels
        const bool sent = SendReply(reply, texts, reply.loaded ? buffer.Descriptor() : -1);
        if (lean)
            buffer.Release();
        else
            buffer.ReleaseIfLarge();
        if (!sent)
            return 1;
    }
}
