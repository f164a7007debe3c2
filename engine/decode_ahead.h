// Decoding ahead for the album run: while the run pauses, saves and copies, decoder processes of
// their own already decode the next selected pictures, so that loading one of them only takes
// the result. A result is handed out only when the file is still the one that was decoded (same
// device, inode, size and modification time); otherwise the picture is decoded afresh.
// Thread-safe; the run tells it what comes next and drops everything when it stops.
#pragma once

#include "engine/picture_decoder.h"

#include <FreeImage.h>

#include <memory>
#include <string>
#include <vector>

class DecodeAhead {
public:
    // Pictures decoded or being decoded ahead at most: each holds one decoded picture.
    static constexpr unsigned kDefaultDepth = 2;
    // Decoder processes, lean ones (PictureDecoder::Mode::Lean), so that none holds a picture's
    // worth between pictures; two, so that a run of several workers need not wait for one.
    static constexpr unsigned kDefaultDecoders = 2;

    // No decoder is started before the first Expect.
    explicit DecodeAhead(std::string decoderPath, unsigned depth = kDefaultDepth,
                         unsigned decoders = kDefaultDecoders);
    ~DecodeAhead(); // drops everything; a picture being decoded is abandoned at once
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    // The instance LoadImageFile takes from, on PictureDecoder::DefaultDecoderPath().
    static DecodeAhead &Shared();

    unsigned Depth() const;

    // The picture the caller loads now and those that come after it, in order (full paths as they
    // will be loaded); replaces the earlier list. Results for pictures no longer in the list are
    // dropped. The first is kept when it was decoded ahead but not started otherwise (the caller
    // is about to decode it); the others are decoded in order, Depth() at a time.
    void Expect(const std::vector<std::string> &paths);
    // Drops the list and every result; a picture being decoded is dropped when it arrives.
    void Drop();

    // The picture decoded ahead from the file as it still is, waiting for one being decoded:
    // true with `bitmap` set (owned by the caller; null when it cannot be loaded). False when
    // the picture was not decoded ahead or its file has changed since: decode it afresh.
    bool Take(const std::string &path, FIBITMAP *&bitmap);
    // Take, else a fresh decoding with `decoder`.
    FIBITMAP *Load(const char *path, PictureDecoder &decoder);

    // Results held and pictures being decoded (for tests and benchmarks).
    unsigned Held() const;
    // Pictures decoded ahead since construction, whether or not they were taken.
    unsigned long long Decoded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
