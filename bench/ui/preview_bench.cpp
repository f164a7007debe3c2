// A click on a 4000 x 3000 JPEG in the picture list of the real window, timed from the click to
// the painted preview, beside the same picture taken at full size and handed to the preview
// as a full-size screen image. Ten clicks each over four photos; median and slowest.
// Runs off screen in a private home unless QT_QPA_PLATFORM says otherwise (xcb: a real X server).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "components/VrkFXImage.h"
#include "engine/image_loader.h"
#include "engine/picture_record.h"
#include "engine/project_data.h"
#include "bench/ui/private_home.h"
#include "ui/mainForm.h"
#include "ui/mainFormImpl.h"

namespace {

constexpr int kClicks = 10;
constexpr int kPhotos = 4;

// A photo-like 12-megapixel picture: smooth light with grain, so that it codes to a few MB.
void MakePhoto(const QString &path, int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator noise(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = static_cast<int>(noise.bounded(24U));
            row[x] = qRgb((x / 16 + seed * 40 + grain) & 255, (y / 12 + grain) & 255,
                          ((x + y) / 28 + grain) & 255);
        }
    }
    image.save(path, "JPEG", 90);
}

struct Figures {
    qint64 median = 0;
    qint64 slowest = 0;
};

// Times `preview` for the items 0, 1, 2, 3, 0, ... of the picture list, each until painted.
Figures Time(TfrmMain &window, const std::function<void()> &preview)
{
    std::vector<qint64> times;
    for (int click = 0; click < kClicks; ++click) {
        window.pictureList->SetItemIndex(click % kPhotos);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        preview();
        window.imgPreview->repaint();
        times.push_back(clock.elapsed());
    }
    std::sort(times.begin(), times.end());
    return {(times[kClicks / 2 - 1] + times[kClicks / 2]) / 2, times.back()};
}

// The preview as it was taken before: the whole picture decoded, converted to a full-size screen
// image and handed to the view, which scales it down.
void FullSizePreview(TfrmMain &window)
{
    const PictureRecordPtr picture =
        window.Impl().project.GetPicture(static_cast<unsigned>(window.pictureList->ItemIndex()));
    FIBITMAP *decoded = LoadImageFile(picture->sourcePath.c_str());
    window.imgPreview->Picture()->Bitmap().AssignImage(ScreenImage(decoded));
    ReadMetadataCaptions(decoded, *picture);
    FreeImage_Unload(decoded);
}

// A click's preview is decoded while the window goes on: it is there once nothing is pending.
void ClickAndWait(TfrmMain &window)
{
    window.pictureListClick();
    while (window.PreviewPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv)
{
    const PrivateHome home;
    QApplication application(argc, argv);

    const QString folder = home.Path() + "/photos";
    QDir().mkpath(folder);
    for (int i = 0; i < kPhotos; ++i)
        MakePhoto(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i), i);

    TfrmMain window({folder});
    window.show();
    QCoreApplication::processEvents();
    window.pg1NextBtnClick();
    QCoreApplication::processEvents();
    if (window.pictureList->Count() != kPhotos)
        return 1;
    window.pictureList->SetItemIndex(0);
    ClickAndWait(window); // the decoder starts

    const Figures page = Time(window, [&] { ClickAndWait(window); });
    const bool shown = window.imgPreview->PictureLoaded();
    const Figures full = Time(window, [&] { FullSizePreview(window); });

    std::printf("preview of a 4000 x 3000 JPEG, click to painted, %d clicks over %d photos\n", kClicks,
                kPhotos);
    std::printf("  page's preview path:  median %lld ms, slowest %lld ms\n",
                static_cast<long long>(page.median), static_cast<long long>(page.slowest));
    std::printf("  full-size path:       median %lld ms, slowest %lld ms\n",
                static_cast<long long>(full.median), static_cast<long long>(full.slowest));
    if (full.median > 0)
        std::printf("  median of the page's path: %.0f %% of the full-size path's\n",
                    100.0 * static_cast<double>(page.median) / static_cast<double>(full.median));
    return shown ? 0 : 1;
}
