/*
 * Decodes picture files for preview on a worker thread and hands only the newest result to a view
 * on the user-interface thread. Show records the pending view, path and callback, starts the
 * thread on first use, and passes a Request to Supersede. Supersede raises the generation counter
 * and signals abandonFd while a decode is under way. Work decodes, converts and scales, reduces
 * the picture to a one-pixel metadata bitmap, stores the Result and queues Deliver. Deliver drops
 * stale generations, shows the image, calls Shown, then frees the bitmap. The mutex guards the
 * shared fields; the other fields belong to the user-interface thread.
 */
#include "ui/picturePreview.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

#include "components/VrkFXImage.h"
#include "engine/picture_decoder.h"
#include "engine/picture_library.h"

// Shown on white, as the album's outputs are saved. FreeImage keeps its rows bottom up, in BGR
// order on a little-endian machine: Qt's BGR888.
QImage ScreenImage(FIBITMAP *picture)
{
    // The converted copy is unloaded below, on every path that gets this far.
    FIBITMAP *bgr = PictureLibrary::ConvertTo24BitsOnWhite(picture);
    if (bgr == nullptr)
        return {};
    const int width = static_cast<int>(FreeImage_GetWidth(bgr));
    const int height = static_cast<int>(FreeImage_GetHeight(bgr));
    QImage image(width, height, QImage::Format_BGR888);
    // When the QImage cannot be allocated, or the size is zero, the null image is returned
    // unfilled.
    if (!image.isNull()) {
        // FreeImage stores rows bottom up, so QImage row y takes scanline height-1-y; with a
        // height of 100, row 0 copies scanline 99. Only width*3 bytes are copied, which leaves out
        // any row padding.
        for (int y = 0; y < height; ++y)
            std::copy_n(FreeImage_GetScanLine(bgr, height - 1 - y), width * 3, image.scanLine(y));
    }
    FreeImage_Unload(bgr);
    return image;
}

PreviewFit::PreviewFit(const TVrkFXImage &view)
    : stretch(view.Stretch()),
      stretchPercent(view.StretchPercent()),
      keepAspect(view.KeepAspect()),
      width(view.Width()),
      height(view.Height())
{
    if (view.isVisible()) {
        const qreal ratio = view.devicePixelRatioF();
        // The view's logical size is turned into device pixels and rounded up; a width of 301 at
        // ratio 1.5 gives 452.
        box = QSize(static_cast<int>(std::ceil(width * ratio)), static_cast<int>(std::ceil(height * ratio)));
    } else {
        box = QSize(0, 0);
    }
}

QImage PreviewImage(FIBITMAP *picture, unsigned fullWidth, unsigned fullHeight, const PreviewFit &fit)
{
    if (picture == nullptr)
        return {};
    const QImage image = ScreenImage(picture);
    // A hidden view's 0 x 0 box keeps the decoded size.
    if (image.isNull() || fit.box.isEmpty())
        return image;
    // This is the size the view would give the full-size picture. If a 4000x3000 file decoded at
    // 1000x750 would be shown at 400x300, the image is scaled to 400x300, so the view draws it
    // unscaled and in the same place.
    const QSize shown =
        TVrkFXImage::PictureSize(fit.stretch, fit.stretchPercent, fit.keepAspect, fit.width, fit.height,
                                 static_cast<int>(fullWidth), static_cast<int>(fullHeight));
    if (shown == image.size())
        return image;
    return shown.isEmpty() ? QImage() : image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ShowPreviewImage(TVrkFXImage &view, const QImage &image)
{
    if (image.isNull())
        view.SetPicture(nullptr);
    else
        view.Picture()->Bitmap().AssignImage(image);
}

struct PicturePreview::Impl {
    struct Request {
        std::uint64_t generation;
        std::string path;
        PreviewFit fit;
    };
    struct Result {
        std::uint64_t generation;
        FIBITMAP *picture; // owned; the decoded picture's metadata on one pixel
        QImage image;
    };

    explicit Impl(std::string decoderPath) : decoder(std::move(decoderPath)) {}

    // User-interface thread only: the request not yet shown, and what each view shows.
    bool pending = false;
    TVrkFXImage *view = nullptr;
    std::string path;
    Shown shown;
    std::map<const TVrkFXImage *, std::string> showing;

    // Shared with the thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Request> next;  // not yet taken by the thread
    std::uint64_t generation = 0; // of the newest request: any other's result is dropped
    bool busy = false;            // the thread decodes a request
    bool stopping = false;
    std::optional<Result> result; // decoded, not yet delivered
    // Made readable to abandon the decoding under way; drained before each request is decoded.
    int abandonFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    PictureDecoder decoder;
    std::thread thread;

    // Makes the newest request the only one that counts (none with an empty path), abandoning
    // the one being decoded.
    void Supersede(std::optional<Request> request)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // The counter is raised even for an empty request, so any result still in flight
            // becomes stale for Work and Deliver.
            ++generation;
            if (request)
                request->generation = generation;
            next = std::move(request);
            // An idle thread drains the eventfd before its next decode anyway, so the signal is
            // needed only while a decode runs.
            if (busy) {
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = write(abandonFd, &one, sizeof one);
            }
        }
        wake.notify_all();
    }
    void Work(PicturePreview &owner);
};

void PicturePreview::Impl::Work(PicturePreview &owner)
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // stopping is checked first, so a waiting request is never started during destruction.
        wake.wait(lock, [&] { return stopping || next; });
        if (stopping)
            return;
        const Request request = std::move(*next);
        next.reset();
        std::uint64_t drained = 0;
        // This resets the eventfd counter, so an abandon meant for an earlier request does not
        // cancel this one; an empty counter makes the nonblocking read fail, which is ignored.
        [[maybe_unused]] const ssize_t read = ::read(abandonFd, &drained, sizeof drained);
        // This is set before the unlock, so a Supersede during the decode writes to abandonFd.
        busy = true;
        lock.unlock();

        unsigned fullWidth = 0, fullHeight = 0;
        FIBITMAP *picture = decoder.LoadPreview(
            request.path.c_str(), static_cast<unsigned>(request.fit.box.width()),
            static_cast<unsigned>(request.fit.box.height()), fullWidth, fullHeight, abandonFd);
        // Converting and scaling a large picture takes long too: it is done here, and the view
        // only copies what it shows; not at all for a request superseded meanwhile.
        const bool current = [&] {
            const std::lock_guard<std::mutex> check(mutex);
            return request.generation == generation && !stopping;
        }();
        QImage image = current ? PreviewImage(picture, fullWidth, fullHeight, request.fit) : QImage();
        // The window needs only the metadata; freeing a large picture takes long too.
        if (picture != nullptr) {
            // Only the metadata goes back to the window. If the one-pixel bitmap cannot be
            // allocated, picture becomes null and Shown receives null.
            FIBITMAP *metadata = FreeImage_Allocate(1, 1, 8);
            if (metadata != nullptr)
                FreeImage_CloneMetadata(metadata, picture);
            FreeImage_Unload(std::exchange(picture, metadata));
        }

        lock.lock();
        busy = false;
        std::optional<Result> dropped;
        // This is checked again under the lock because Supersede may have run after the earlier
        // check.
        if (request.generation != generation || stopping) {
            dropped = Result{request.generation, picture, {}};
        } else {
            // There is one result slot, so an earlier result not yet delivered is swapped out and
            // freed below.
            dropped = std::exchange(result, Result{request.generation, picture, std::move(image)});
            QMetaObject::invokeMethod(
                &owner, [&owner] { owner.Deliver(); }, Qt::QueuedConnection);
        }
        if (dropped && dropped->picture != nullptr) {
            // The unload happens outside the lock, so Supersede and Deliver on the user-interface
            // thread are not held up by freeing.
            lock.unlock();
            FreeImage_Unload(dropped->picture);
            lock.lock();
        }
    }
}

PicturePreview::PicturePreview(std::string decoderPath, QObject *parent)
    : QObject(parent), impl(std::make_unique<Impl>(std::move(decoderPath)))
{}

PicturePreview::~PicturePreview()
{
    {
        const std::lock_guard<std::mutex> lock(impl->mutex);
        // stopping is set before the wake, so the worker returns rather than starting a new
        // request.
        impl->stopping = true;
    }
    impl->Supersede(std::nullopt);
    impl->decoder.Shutdown();
    // The thread is not joinable when Show was never called.
    if (impl->thread.joinable())
        impl->thread.join();
    if (impl->result && impl->result->picture != nullptr)
        FreeImage_Unload(impl->result->picture);
    if (impl->abandonFd >= 0)
        close(impl->abandonFd);
}

void PicturePreview::Show(TVrkFXImage *view, const std::string &path, Shown shown)
{
    // A repeated request for the pending view and path only replaces the callback; the decode
    // under way continues.
    if (impl->pending && impl->view == view && impl->path == path) {
        impl->shown = std::move(shown);
        return;
    }
    const auto showing = impl->showing.find(view);
    // The view is cleared unless it already shows this very path.
    if (showing == impl->showing.end() || showing->second != path) {
        view->SetPicture(nullptr);
        impl->showing.erase(view);
    }
    impl->pending = true;
    impl->view = view;
    impl->path = path;
    impl->shown = std::move(shown);
    if (!impl->thread.joinable())
        impl->thread = std::thread([this] { impl->Work(*this); });
    // Generation 0 is replaced in Supersede. The view's fit is read here because the view can only
    // be read on this thread.
    impl->Supersede(Impl::Request{0, path, PreviewFit(*view)});
}

void PicturePreview::Clear(TVrkFXImage *view)
{
    // A pending request for another view is left alone.
    if (impl->pending && impl->view == view) {
        impl->pending = false;
        impl->view = nullptr;
        impl->shown = nullptr;
        impl->Supersede(std::nullopt);
    }
    view->SetPicture(nullptr);
    impl->showing.erase(view);
}

bool PicturePreview::Pending() const { return impl->pending; }

void PicturePreview::Deliver()
{
    std::optional<Impl::Result> result;
    {
        const std::lock_guard<std::mutex> lock(impl->mutex);
        result = std::exchange(impl->result, std::nullopt);
        // A result is stale when a Show or Clear superseded it after Work stored it. A matching
        // generation means the newest Show set view and pending.
        if (result && result->generation != impl->generation) {
            if (result->picture != nullptr)
                FreeImage_Unload(result->picture);
            result.reset();
        }
    }
    if (!result)
        return;
    TVrkFXImage *view = std::exchange(impl->view, nullptr);
    const Shown shown = std::exchange(impl->shown, nullptr);
    impl->pending = false;
    ShowPreviewImage(*view, result->image);
    // Records the path, so a later Show of the same file does not blank the view first.
    impl->showing[view] = impl->path;
    // The bitmap is freed straight after the callback, so the callback must not keep it.
    if (shown)
        shown(result->picture);
    if (result->picture != nullptr)
        FreeImage_Unload(result->picture);
}
