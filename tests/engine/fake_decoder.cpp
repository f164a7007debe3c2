// A decoder that answers each request, named by its file name, with a chosen reply: one sound
// picture ("valid") or one kind of lie. Lets the tests check that the program trusts nothing.
// Every request first adds a byte to the file named by the request's path with ".seen" appended
// (so its size counts the requests) and writes this decoder's process id to the path with ".pid"
// appended. "hang" and "crash" then wait forever or die of SIGSEGV;
// "slow" works for half a second in short steps, then answers the sound picture; "close-socket"
// closes its socket and lives on. A name ending in "-once" acts so on its first request only and
// answers the sound picture from then on. Once all its answers are sent (or its socket is closed)
// it writes a byte to the path with ".answered" appended. A request file of 6 bytes holds the sound
// picture's two pixels (B, G, R each).
#include "engine/decoder_protocol.h"

#include <FreeImage.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace decoder_protocol;

namespace {

int Memfd(const std::string &bytes, off_t size, bool seal)
{
    const int fd = memfd_create("fake", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (ftruncate(fd, size) != 0
        || pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        _exit(2);
    if (seal)
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
    return fd;
}

// Sends the reply with the descriptors `fds` (closed then), in one control message or, `apart`,
// each in a control message of its own.
void Send(const Reply &reply, const std::string &captions, const std::vector<int> &fds, bool apart = false)
{
    std::string message(reinterpret_cast<const char *>(&reply), sizeof reply);
    message += captions;
    iovec data{message.data(), message.size()};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[8 * CMSG_SPACE(sizeof(int))] = {};
    if (!fds.empty()) {
        header.msg_control = control;
        header.msg_controllen =
            apart ? fds.size() * CMSG_SPACE(sizeof(int)) : CMSG_SPACE(fds.size() * sizeof(int));
        cmsghdr *c = CMSG_FIRSTHDR(&header);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            const std::size_t count = apart ? 1 : fds.size();
            if (i % count == 0) {
                if (i > 0)
                    c = CMSG_NXTHDR(&header, c);
                c->cmsg_level = SOL_SOCKET;
                c->cmsg_type = SCM_RIGHTS;
                c->cmsg_len = CMSG_LEN(count * sizeof(int));
            }
            std::memcpy(CMSG_DATA(c) + i % count * sizeof(int), &fds[i], sizeof(int));
        }
    }
    sendmsg(kSocketFd, &header, MSG_NOSIGNAL);
    for (const int fd : fds)
        close(fd);
}

// The memfd and `extra` more descriptors of it.
std::vector<int> WithCopies(int fd, int extra)
{
    std::vector<int> fds{fd};
    for (int i = 0; i < extra; ++i)
        fds.push_back(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    return fds;
}

// The bytes of a small file, at most `limit` of them.
std::string Contents(const std::string &path, std::size_t limit)
{
    std::string bytes(limit, '\0');
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, bytes.data(), limit) : -1;
    if (fd >= 0)
        close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// Writes a byte to the file, so that whoever finds it non-empty knows the step is done.
void Mark(const std::string &path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || write(fd, "+", 1) != 1)
        _exit(2);
    close(fd);
}

void Answer(const std::string &path, std::uint32_t serial)
{
    std::string name = path.substr(path.rfind('/') + 1); // the program sends absolute paths
    const int seen = open((path + ".seen").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    struct stat info {};
    if (write(seen, "+", 1) != 1 || fstat(seen, &info) != 0)
        _exit(2);
    close(seen);
    // Renamed into place, so that whoever finds the file finds the whole number in it.
    const std::string pid = std::to_string(getpid());
    const int pidFile = open((path + ".pid.new").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (write(pidFile, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())
        || rename((path + ".pid.new").c_str(), (path + ".pid").c_str()) != 0)
        _exit(2);
    close(pidFile);
    constexpr std::string_view once = "-once";
    if (name.ends_with(once))
        name = info.st_size == 1 ? name.substr(0, name.size() - once.size()) : "valid";
    if (name == "close-socket") {
        close(kSocketFd);
        Mark(path + ".answered");
        for (;;)
            pause();
    }
    if (name == "hang" || name == "crash") {
        if (name == "crash")
            raise(SIGSEGV);
        for (;;)
            pause();
    }
    if (name == "slow")
        for (int step = 0; step < 50; ++step)
            usleep(10'000);
    // The sound picture: 2 x 1, 24 bits, red then green (bytes in B, G, R order), rows of 8 bytes.
    Reply reply{};
    reply.magic = kReplyMagic;
    reply.serial = serial;
    reply.loaded = 1;
    reply.imageType = FIT_BITMAP;
    reply.width = 2;
    reply.height = 1;
    reply.bpp = 24;
    reply.pitch = 8;
    reply.redMask = FI_RGBA_RED_MASK;
    reply.greenMask = FI_RGBA_GREEN_MASK;
    reply.blueMask = FI_RGBA_BLUE_MASK;
    reply.pixelBytes = 8;
    reply.captionPresent[0] = 1;
    reply.captionBytes[0] = 5;
    std::string captions = "hello";
    std::string pixels("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    if (const std::string own = Contents(path, 7); own.size() == 6)
        pixels.replace(0, 6, own);
    off_t size = 8;
    bool seal = true, withFd = true;
    int copies = 0; // more descriptors of the memfd in the same reply

    if (name == "exit-silently")
        _exit(0);
    if (name == "bad-magic")
        reply.magic = kRequestMagic;
    if (name == "over-pixel-limit") { // 1-bit rows of 2504 bytes
        reply.width = 20001, reply.height = 10000, reply.bpp = 1, reply.pitch = 2504;
        reply.paletteColors = 2;
        reply.pixelBytes = 2504ULL * 10000;
        size = static_cast<off_t>(reply.pixelBytes + 8);
    }
    if (name == "pitch-lie")
        reply.pitch = 6, reply.pixelBytes = 6;
    if (name == "bpp-lie")
        reply.bpp = 23;
    if (name == "type-lie")
        reply.imageType = 99;
    if (name == "palette-missing")
        reply.bpp = 8, reply.pitch = 4, reply.pixelBytes = 4;
    if (name == "memfd-too-small")
        size = 4, pixels.resize(4);
    if (name == "memfd-unsealed")
        seal = false;
    if (name == "no-memfd")
        withFd = false;
    if (name == "two-fds" || name == "fds-in-two-messages")
        copies = 1;
    if (name == "many-fds") // more than a reply has room for
        copies = 5;
    if (name == "wrong-serial")
        reply.serial = serial + 1;
    if (name == "caption-too-long")
        reply.captionBytes[0] = kMaxCaptionBytes + 1, captions.assign(kMaxCaptionBytes + 1, 'x');
    if (name == "caption-length-mismatch")
        reply.captionBytes[0] = 50;
    if (name == "caption-without-tag")
        reply.captionPresent[0] = 0;
    if (name == "damage-too-long")
        reply.damageBytes = kMaxDamageBytes + 1, captions.append(kMaxDamageBytes + 1, 'x');
    if (name == "damage-length-mismatch")
        reply.damageBytes = 50, captions += "Premature end of JPEG file";
    std::vector<int> fds;
    if (name == "not-a-memfd") // a file this process could cut short later
        fds = {open("/proc/self/exe", O_RDONLY | O_CLOEXEC)};
    else if (withFd)
        fds = WithCopies(Memfd(pixels, size, seal), copies);
    if (name == "twice")
        Send(reply, captions, {Memfd(pixels, size, seal)});
    Send(reply, captions, fds, name == "fds-in-two-messages");
    Mark(path + ".answered");
}

} // namespace

int main()
{
    const rlimit noCore{0, 0}; // the tests crash it on purpose
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<char> request(sizeof(Request) + kMaxPathBytes);
    for (;;) {
        const ssize_t received = recv(kSocketFd, request.data(), request.size(), 0);
        if (received < static_cast<ssize_t>(sizeof(Request)))
            return 0;
        Request header{};
        std::memcpy(&header, request.data(), sizeof header);
        const std::string path(request.data() + sizeof header,
                               static_cast<std::size_t>(received) - sizeof header);
        Answer(path, header.serial);
    }
}
