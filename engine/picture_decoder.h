// The program's side of the decoder process: sends one picture path at a time to a child process
// (galvizer-decoder) that decodes it with FreeImage, and rebuilds the answer as a FIBITMAP here.
// A decoder that crashes, is killed or stopped, or overruns the time limit costs only the picture
// it was decoding; the next request starts a fresh one. Thread-safe: requests are served one at a
// time.
#pragma once

#include <FreeImage.h>

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

class PictureDecoder {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{30'000};

    // Quick: the decoder keeps its pixel buffer from picture to picture. Lean: it gives the buffer
    // back after every picture, so that it holds no picture's worth between pictures; slower
    // per picture, for decoding in the background.
    enum class Mode { Quick, Lean };

    // The decoder is started on the first request, not here.
    explicit PictureDecoder(std::string decoderPath, std::chrono::milliseconds timeLimit = kDefaultTimeLimit,
                            Mode mode = Mode::Quick);
    ~PictureDecoder(); // ends the decoder
    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    // The instance LoadImageFile uses, on DefaultDecoderPath(); lives until the process exits.
    static PictureDecoder &Shared();
    // "galvizer-decoder" beside the running executable, else the path the build gave.
    static std::string DefaultDecoderPath();

    // The decoded picture, owned by the caller, or null when it cannot be loaded. Anything but
    // a regular file is refused at once. A file whose decoding crashed a decoder (a crash signal),
    // overran the time limit or was answered with nonsense is refused at once from then on by
    // every decoder of the process, until it changes (its size or modification time). A decoder
    // killed from outside, found stopped, or ending without a reply costs only this call; that
    // and ordinary failures are tried again on every call. The time limit counts only time in
    // which the decoder could run, not time this process spent stopped.
    FIBITMAP *Load(const char *path);
    // Load for a preview in a box of boxWidth x boxHeight pixels: a JPEG may come decoded at a
    // reduced scale that still covers the box whichever way it is turned; `fullWidth` x
    // `fullHeight` receive the upright picture's size at full scale (0 x 0 when it is not
    // loaded). The same answers as Load otherwise; a box of 0 x 0 is Load. When `abandonFd` (a
    // descriptor the caller owns and drains, such as an eventfd) is or becomes readable, the load
    // answers null at once and its decoder is ended: for a caller whose request was superseded.
    FIBITMAP *LoadPreview(const char *path, unsigned boxWidth, unsigned boxHeight, unsigned &fullWidth,
                          unsigned &fullHeight, int abandonFd = -1);

    // From any thread: the Load in progress and every later one answer null at once, and the
    // decoder is ended. For owners that must not wait out a picture on their way out.
    void Shutdown();

    // Process id of the running decoder, 0 when none runs (for diagnostics and tests).
    pid_t DecoderProcessId() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
