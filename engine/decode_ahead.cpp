/*
 * Decodes pictures on background threads before the caller asks for them, holding at most depth of
 * them at once. Expect sets the order, Take hands over a finished bitmap, and Load falls back to
 * decoding in place. All shared state sits in Impl under one mutex. The condition variable wakes
 * both the workers, when there is room or a new list, and Take, when an entry finishes. Tickets
 * let a worker tell its own entry apart from one that was dropped and then re-added.
 */
#include "engine/decode_ahead.h"

#include "engine/file_version.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

void Unload(FIBITMAP *bitmap)
{
    if (bitmap)
        FreeImage_Unload(bitmap);
}

} // namespace

struct DecodeAhead::Impl {
    struct Entry {
        // If Expect drops a path and a later decoding re-adds it, the earlier worker finds a
        // different ticket and throws its result away.
        std::uint64_t ticket = 0; // which decoding fills it
        bool done = false;
        FIBITMAP *bitmap = nullptr;
        std::optional<FileVersion> version; // taken before decoding
    };

    std::string decoderPath;
    unsigned depth;
    unsigned decoderCount;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string current;                  // loaded by the caller now: kept when held, never started
    std::vector<std::string> wanted;      // what comes after it, in order
    std::map<std::string, Entry> entries; // decoded, or being decoded for the current list
    unsigned decoding = 0;                // decodings in progress, dropped ones included
    std::uint64_t tickets = 0;
    unsigned long long decoded = 0;
    bool stopping = false;
    std::vector<std::unique_ptr<PictureDecoder>> decoders;
    std::vector<std::thread> threads;

    // Decodings whose entries were dropped still count, so they keep a slot until they finish. For
    // example, with depth 2, one done entry and one dropped decoding give 2, and nothing new
    // starts.
    unsigned HeldLocked() const
    {
        const auto done =
            std::count_if(entries.begin(), entries.end(), [](const auto &e) { return e.second.done; });
        return static_cast<unsigned>(done) + decoding;
    }
    // The next picture to decode, when there is one and room for it.
    const std::string *NextLocked() const
    {
        if (HeldLocked() >= depth)
            return nullptr;
        // Picks the first wanted path with no entry, so decoding follows the order given to
        // Expect. Current is never in wanted, so it is never started.
        const auto next = std::find_if(wanted.begin(), wanted.end(),
                                       [&](const std::string &path) { return !entries.count(path); });
        return next == wanted.end() ? nullptr : &*next;
    }
    // Removes an entry; a done one hands back its bitmap for the caller to unload outside the lock.
    FIBITMAP *EraseLocked(std::map<std::string, Entry>::iterator entry)
    {
        FIBITMAP *bitmap = entry->second.bitmap;
        entries.erase(entry);
        return bitmap;
    }
    void StartLocked();
    void Work(PictureDecoder &decoder);
};

void DecodeAhead::Impl::StartLocked()
{
    // The threads start once, on the first non-empty Expect, and live until destruction.
    if (!threads.empty())
        return;
    for (unsigned i = 0; i < decoderCount; ++i) {
        decoders.push_back(std::make_unique<PictureDecoder>(decoderPath, PictureDecoder::kDefaultTimeLimit,
                                                            PictureDecoder::Mode::Lean));
        // Each decoder sits behind a unique_ptr, so this reference stays valid while the vector
        // grows.
        threads.emplace_back([this, &decoder = *decoders.back()] { Work(decoder); });
    }
}

void DecodeAhead::Impl::Work(PictureDecoder &decoder)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return stopping || NextLocked(); });
        if (stopping)
            return;
        const std::string path = *NextLocked();
        const std::uint64_t ticket = ++tickets;
        // The placeholder entry claims the path so other workers skip it, and it makes Take wait
        // for the result.
        entries[path] = Entry{ticket, false, nullptr, std::nullopt};
        ++decoding;
        lock.unlock();

        // The version is taken before decoding, so a file that changes during decoding fails the
        // check in Take.
        const std::optional<FileVersion> version = FileVersion::At(path);
        FIBITMAP *bitmap = decoder.Load(path.c_str());

        lock.lock();
        --decoding;
        ++decoded;
        const auto entry = entries.find(path);
        // The entry may have been dropped or re-created by Expect; the bitmap then stays here and
        // is unloaded below, outside the lock.
        if (entry != entries.end() && entry->second.ticket == ticket) {
            entry->second.done = true;
            entry->second.bitmap = std::exchange(bitmap, nullptr);
            entry->second.version = version;
        }
        // Wakes Take waiters for the finished entry and other workers for the freed slot.
        changed.notify_all();
        if (bitmap) { // dropped while it was decoded
            lock.unlock();
            FreeImage_Unload(bitmap);
            lock.lock();
        }
    }
}

DecodeAhead::DecodeAhead(std::string decoderPath, unsigned depth, unsigned decoders)
    : impl(std::make_unique<Impl>())
{
    impl->decoderPath = std::move(decoderPath);
    // Depth and decoder count are at least 1.
    impl->depth = std::max(depth, 1U);
    impl->decoderCount = std::max(decoders, 1U);
}

DecodeAhead::~DecodeAhead()
{
    // Drop frees the held bitmaps first. Stopping is set under the lock so that waiting workers
    // see it; a worker in the middle of a load sees it only after the load returns.
    Drop();
    {
        const std::lock_guard<std::mutex> lock(impl->mutex);
        impl->stopping = true;
    }
    impl->changed.notify_all();
    for (auto &decoder : impl->decoders)
        decoder->Shutdown();
    for (auto &thread : impl->threads)
        thread.join();
}

DecodeAhead &DecodeAhead::Shared()
{
    static DecodeAhead ahead(PictureDecoder::DefaultDecoderPath());
    return ahead;
}

unsigned DecodeAhead::Depth() const { return impl->depth; }

void DecodeAhead::Expect(const std::vector<std::string> &paths)
{
    std::vector<FIBITMAP *> dropped;
    {
        const std::lock_guard<std::mutex> lock(impl->mutex);
        // The first path is the one the caller loads now: it is kept if already held but never
        // started. The rest become the wanted list, in order.
        impl->current = paths.empty() ? std::string() : paths.front();
        impl->wanted.assign(paths.begin() + (paths.empty() ? 0 : 1), paths.end());
        // Entries missing from the new list are dropped whether done or not. Finished bitmaps are
        // unloaded after the lock is released; unfinished ones are freed by their worker.
        for (auto entry = impl->entries.begin(); entry != impl->entries.end();) {
            const auto next = std::next(entry);
            if (std::find(paths.begin(), paths.end(), entry->first) == paths.end())
                dropped.push_back(impl->EraseLocked(entry));
            entry = next;
        }
        if (!paths.empty())
            impl->StartLocked();
    }
    impl->changed.notify_all();
    std::for_each(dropped.begin(), dropped.end(), Unload);
}

void DecodeAhead::Drop() { Expect({}); }

bool DecodeAhead::Take(const std::string &path, FIBITMAP *&bitmap)
{
    std::optional<FileVersion> version;
    FIBITMAP *result = nullptr;
    {
        std::unique_lock<std::mutex> lock(impl->mutex);
        // Taking a path removes it from current or wanted, so it is not decoded again afterwards.
        const auto listed = std::find(impl->wanted.begin(), impl->wanted.end(), path);
        if (path == impl->current)
            impl->current.clear();
        else if (listed != impl->wanted.end())
            impl->wanted.erase(listed);
        // Waits only while that path is still being decoded; a path with no entry returns false at
        // once.
        impl->changed.wait(lock, [&] {
            const auto entry = impl->entries.find(path);
            return entry == impl->entries.end() || entry->second.done;
        });
        const auto entry = impl->entries.find(path);
        if (entry == impl->entries.end())
            return false;
        version = entry->second.version;
        result = impl->EraseLocked(entry);
    }
    impl->changed.notify_all(); // room for the next one
    // A bitmap with no version, or whose file has changed since, is unloaded, and the caller
    // decodes the file itself.
    if (!version || version != FileVersion::At(path)) {
        Unload(result);
        return false;
    }
    bitmap = result;
    return true;
}

FIBITMAP *DecodeAhead::Load(const char *path, PictureDecoder &decoder)
{
    FIBITMAP *bitmap = nullptr;
    // A null path, or one that is not held, goes straight to the caller's decoder.
    if (path && Take(path, bitmap))
        return bitmap;
    return decoder.Load(path);
}

unsigned DecodeAhead::Held() const
{
    const std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->HeldLocked();
}

unsigned long long DecodeAhead::Decoded() const
{
    const std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->decoded;
}
