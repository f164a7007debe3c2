// The preview of a large JPEG on pages 1 and 2, decoded at a reduced scale, against the picture
// decoded at full size and shown in a view of the same kind: the same pixels on screen, the same
// captions; pictures that cannot be loaded preview empty. A large picture is decoded while the
// window goes on taking events, and only the newest click is shown; the quick preview follows the
// tree's selection however it changes.
#include "tests/ui/main_window_support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "components/VrkFXImage.h"
#include "engine/image_loader.h"
#include "engine/picture_record.h"
#include "platform/widgets/explorer_model.h"
#include "platform/widgets/explorer_treeview.h"
#include "platform/widgets/shell_namespace.h"
#include "tests/support/transparent_bands.h"

namespace mainwindow_test {
namespace {

// Nearest-pixel scaling of the full-size picture and the smooth scaling of a reduced one differ by
// a few levels on a smooth picture; a wrong turn, place or size differs by far more.
constexpr int kTolerance = 8;

// The metadata segments (APP1 to APP15 and comments) among those that follow the start of a JPEG.
QByteArray MetadataSegments(const QByteArray &jpeg)
{
    QByteArray segments;
    int at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker < 0xE0 || (marker > 0xEF && marker != 0xFE))
            break;
        const int length =
            (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (marker != 0xE0) // the JFIF header: the coded picture has its own
            segments += jpeg.mid(at, 2 + length);
        at += 2 + length;
    }
    return segments;
}

// The picture as the full-size path put it on screen: every pixel, rows top down.
QImage FullSizeScreenImage(const std::string &path)
{
    FIBITMAP *decoded = LoadImageFile(path.c_str());
    const QImage image = decoded != nullptr ? ScreenImage(decoded) : QImage();
    if (decoded != nullptr)
        FreeImage_Unload(decoded);
    return image;
}

int LargestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

class Preview : public MainWindowTest {
protected:
    // A smooth picture, red across and green down, coded as a JPEG that carries the metadata of
    // a committed fixture.
    std::string MakeLargeJpeg(const QString &relative, int width, int height,
                              const QString &metadataFrom) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = qRgb(30 + 200 * x / width, 30 + 200 * y / height, 90);
        }
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 95);
        }
        QFile fixture(QString(GALVIZER_TEST_DATA) + "/" + metadataFrom);
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        MakeFile(relative, jpeg.left(2) + MetadataSegments(fixture.readAll()) + jpeg.mid(2));
        return Path(relative);
    }

    // Clicks a picture file in the folder tree of page 1.
    void ClickInTree(const QString &relative) const
    {
        ASSERT_TRUE(window->tvPicFolder->BrowseTo(QPath(relative), false, false, true, true));
        QCoreApplication::processEvents();
        const QRect rect = window->tvPicFolder->visualRect(window->tvPicFolder->GetFirstSelected());
        QTest::mouseClick(window->tvPicFolder->viewport(), Qt::LeftButton, {}, rect.center());
        WaitForPreview();
    }

    // What a view of the same size and settings shows for the picture decoded at full size.
    static QImage ShownAtFullSize(const TVrkFXImage &like, const std::string &path)
    {
        TVrkFXImage view;
        view.SetStretch(like.Stretch());
        view.SetPosition(like.Position());
        view.resize(like.size());
        view.show();
        QCoreApplication::processEvents();
        view.Picture()->Bitmap().AssignImage(FullSizeScreenImage(path));
        return view.grab().toImage();
    }
};

struct PreviewCase {
    const char *name;
    int page; // 1: the folder tree's quick preview, 2: the picture list's
    int width, height;
    const char *metadataFrom;
};

const PreviewCase kCases[] = {
    // The views are 212 x 158. Each reduced picture, fitted to the view on its own, would come out
    // a line or a column off the full-size picture's fit: 475 x 330 (1/4 scale) gives 212 x 147
    // where 1900 x 1317 gives 212 x 146; turned, 328 x 475 gives 109 x 158 where 1309 x 1900 gives
    // 108 x 158; 300 x 226 (1/8 scale) gives 209 x 158 where 2400 x 1801 gives 210 x 158.
    {"quarter_scale_on_page_2", 2, 1900, 1317, "captions-40x30.jpg"},
    {"turned_by_exif_on_page_2", 2, 1900, 1309, "exif-orient6-40x30.jpg"},
    {"eighth_scale_on_page_1", 1, 2400, 1801, "captions-40x30.jpg"},
};

class PreviewOfALargeJpeg : public Preview, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewOfALargeJpeg, ShowsTheFullSizePictureWithItsCaptions)
{
    const PreviewCase &c = GetParam();
    const std::string path = MakeLargeJpeg("trip/photo.jpg", c.width, c.height, c.metadataFrom);
    Start({QPath("trip")});
    TVrkFXImage *view = c.page == 1 ? window->imQuickPreview : window->imgPreview;
    if (c.page == 1) {
        ClickInTree("trip/photo.jpg");
    } else {
        Click(window->pg1NextBtn);
        ClickItem(0);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->PictureLoaded());
    const QImage full = FullSizeScreenImage(path);
    ASSERT_LT(view->Picture()->Bitmap().Width(), full.width() / 2) << "the preview took a reduced picture";

    const QImage shown = view->grab().toImage();
    const QImage expected = ShownAtFullSize(*view, path);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_LE(LargestDifference(shown, expected), kTolerance);

    PictureRecord fromFullSize(path);
    FIBITMAP *decoded = LoadImageFile(path.c_str());
    ReadMetadataCaptions(decoded, fromFullSize);
    FreeImage_Unload(decoded);
    if (c.page == 1) {
        EXPECT_EQ(fromFullSize.captions[mdComment], "Beach at dawn");
        EXPECT_EQ(window->QuickPicDesc->text().toStdString(), fromFullSize.captions[mdComment]);
    } else {
        const PictureRecordPtr picture = Project().GetPicture(0);
        for (MetadataType type : {mdComment, mdExif, mdIptc})
            EXPECT_EQ(picture->captions[type], fromFullSize.captions[type]) << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PreviewOfALargeJpeg, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A picture with alpha previews on white on both pages, as its album outputs are saved: the
// transparent band white, the half-transparent red lighter, the opaque blue as it is.
TEST_F(Preview, PictureWithAlphaPreviewsOnWhite)
{
    namespace bands = transparent_bands;
    MakeFile("trip/bands.png");
    ASSERT_TRUE(bands::Save(Path("trip/bands.png"), FIF_PNG, false, 128));
    Start({QPath("trip")});
    ClickInTree("trip/bands.png");
    QCoreApplication::processEvents();
    Click(window->pg1NextBtn);
    ClickItem(0);
    QCoreApplication::processEvents();
    for (TVrkFXImage *view : {window->imQuickPreview, window->imgPreview}) {
        SCOPED_TRACE(view->objectName().toStdString());
        ASSERT_TRUE(view->PictureLoaded());
        const QImage &shown = view->Picture()->Bitmap().Image();
        ASSERT_EQ(shown.size(), QSize(bands::kWidth, bands::kHeight));
        for (int band = 0; band < 3; ++band) {
            const QColor colour =
                shown.pixelColor(bands::BandCentre(band, shown.width()), shown.height() / 2);
            const QColor expected = bands::OnWhite(band, 128);
            EXPECT_TRUE(bands::Near(colour, expected, 2))
                << "band " << band << ": " << colour.name().toStdString() << " for "
                << expected.name().toStdString();
        }
    }
}

// A JPEG whose header promises a large picture but holds no scan, a text file named as a JPEG and
// a file gone since the list was made all preview empty; the captions keep their texts.
TEST_F(Preview, WhatCannotBeLoadedPreviewsEmpty)
{
    const std::string whole = MakeLargeJpeg("trip/a.jpg", 2400, 1800, "captions-40x30.jpg");
    const QByteArray jpeg = [&] {
        QFile file(QString::fromStdString(whole));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    MakeFile("trip/b-damaged.jpg", jpeg.left(jpeg.indexOf("\xFF\xDA")));
    MakeFile("trip/c-text.jpg");
    MakeFile("trip/d-gone.jpg", jpeg);
    Start({QPath("trip")});
    ClickInTree("trip/b-damaged.jpg");
    EXPECT_FALSE(window->imQuickPreview->PictureLoaded());
    EXPECT_EQ(window->QuickPicDesc->text(), "");

    Click(window->pg1NextBtn);
    ASSERT_TRUE(QFile::remove(QPath("trip/d-gone.jpg")));
    for (const std::string name : {"b-damaged.jpg", "c-text.jpg", "d-gone.jpg"}) {
        SCOPED_TRACE(name);
        ClickItem(IndexOf("a.jpg"));
        ASSERT_TRUE(window->imgPreview->PictureLoaded());
        const PictureRecordPtr picture = Project().GetPicture(static_cast<unsigned>(IndexOf(name)));
        picture->captions[mdComment] = "Kept";
        ClickItem(IndexOf(name));
        EXPECT_FALSE(window->imgPreview->PictureLoaded());
        EXPECT_EQ(picture->captions[mdComment], "Kept");
        EXPECT_TRUE(window->DescTypeBox->isEnabled());
    }
}

// Pictures of one colour with a faint pattern, so that a large one is neither trivial to code nor
// to decode: a 4800 x 4800 PNG takes its decoder about a second.
void MakePatternedPicture(const QString &path, QColor colour, int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const int faint = (x * 7 + y * 13) % 9;
            row[3 * x] = static_cast<uchar>(std::min(255, colour.red() + faint));
            row[3 * x + 1] = static_cast<uchar>(std::min(255, colour.green() + faint));
            row[3 * x + 2] = static_cast<uchar>(std::min(255, colour.blue() + faint));
        }
    }
    ASSERT_TRUE(image.save(path, "PNG", 90)) << path.toStdString();
}

// Calls `painted` before each paint of a widget.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *widget, std::function<void()> painted) : painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted();
        return false;
    }

private:
    std::function<void()> painted;
};

// The colour at the centre of the picture the view holds; invalid when it holds none.
QColor ShownColour(TVrkFXImage *view)
{
    if (!view->PictureLoaded())
        return {};
    const QImage &image = view->Picture()->Bitmap().Image();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool Near(const QColor &a, const QColor &b)
{
    return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= 12
           && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
}

struct PageCase {
    const char *name;
    int page;
};

const PageCase kPages[] = {{"page_1", 1}, {"page_2", 2}};

// A large picture is previewed on page 1 (the folder tree) or page 2 (the picture list).
class PreviewOfALargePicture : public Preview, public ::testing::WithParamInterface<PageCase> {
protected:
    static constexpr int kLargeSide = 4800;
    const QColor red{200, 40, 40}, blue{40, 40, 200};

    void SetUp() override
    {
        Preview::SetUp();
        QDir(home.path()).mkpath("trip");
        MakePatternedPicture(QPath("trip/a-large.png"), red, kLargeSide);
        MakePatternedPicture(QPath("trip/b-small.png"), blue, 40);
        Start({QPath("trip")});
        if (GetParam().page == 2)
            Click(window->pg1NextBtn);
        QCoreApplication::processEvents();
    }

    TVrkFXImage *View() const { return GetParam().page == 1 ? window->imQuickPreview : window->imgPreview; }

    // Where a click on the picture lands, in the tree or in the list.
    std::pair<QWidget *, QPoint> Place(const QString &name) const
    {
        if (GetParam().page == 2) {
            const int index = IndexOf(name.toStdString());
            EXPECT_GE(index, 0) << name.toStdString();
            return {window->pictureList->viewport(), window->pictureList->ItemRect(index).center()};
        }
        const QModelIndex node = window->tvPicFolder->Model()->FindPath(QPath("trip/" + name));
        EXPECT_TRUE(node.isValid()) << name.toStdString();
        window->tvPicFolder->scrollTo(node);
        QCoreApplication::processEvents();
        return {window->tvPicFolder->viewport(), window->tvPicFolder->visualRect(node).center()};
    }

    static void ClickAt(const std::pair<QWidget *, QPoint> &place)
    {
        QTest::mouseClick(place.first, Qt::LeftButton, {}, place.second);
    }
};

// A timer of 20 ms goes on firing on time while the large picture is clicked and decoded, and the
// picture appears.
TEST_P(PreviewOfALargePicture, LeavesTheWindowTakingEvents)
{
    const auto place = Place("a-large.png");
    QElapsedTimer clock;
    qint64 last = 0, worstLateness = 0;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstLateness = std::max(worstLateness, now - last - 20);
        last = now;
        ++ticks;
    });
    clock.start();
    timer.start();
    ClickAt(place);
    EXPECT_TRUE(window->PreviewPending()) << "the picture is decoded after the click has returned";
    WaitForPreview();
    QTest::qWait(100); // the view's drawing of the picture counts too
    timer.stop();
    EXPECT_LE(worstLateness, 100) << "over " << ticks << " ticks in " << clock.elapsed() << " ms";
    EXPECT_TRUE(Near(ShownColour(View()), red)) << ShownColour(View()).name().toStdString();
}

// A click on the large picture and at once on the small one: only the small one is ever shown,
// not even once the large one would have been decoded.
TEST_P(PreviewOfALargePicture, ShowsOnlyTheNewestClick)
{
    const auto large = Place("a-large.png"), small = Place("b-small.png");
    // How long the large picture takes on its own.
    QElapsedTimer clock;
    clock.start();
    ClickAt(large);
    WaitForPreview();
    const qint64 alone = clock.elapsed();
    ASSERT_TRUE(Near(ShownColour(View()), red));
    ClickAt(small);
    WaitForPreview();
    ASSERT_TRUE(Near(ShownColour(View()), blue));

    std::vector<QColor> painted;
    const PaintWatch watch(View(), [&] { painted.push_back(ShownColour(View())); });
    ClickAt(large);
    QTest::qWait(100); // the large picture is being decoded by now
    ClickAt(small);
    WaitForPreview();
    QTest::qWait(static_cast<int>(2 * alone + 200));
    EXPECT_TRUE(Near(ShownColour(View()), blue)) << ShownColour(View()).name().toStdString();
    for (const QColor &colour : painted)
        EXPECT_FALSE(Near(colour, red)) << "the superseded picture was shown";
    if (GetParam().page == 1) {
        EXPECT_EQ(window->QuickPicDesc->text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PreviewOfALargePicture, ::testing::ValuesIn(kPages),
                         [](const auto &info) { return std::string(info.param.name); });

// However the tree's selection changes (keys, a click, a browse), the quick preview shows the
// picture file selected with its caption, and nothing when a folder is selected.
TEST_F(Preview, QuickPreviewFollowsTheTreeSelection)
{
    MakePicture("trip/a.png", Qt::red, {16, 12});
    CopyFixture("comment-and-exif-16x12.jpg", "trip/harbour.jpg");
    MakePicture("trip/c.png", Qt::blue, {16, 12});
    QDir(home.path()).mkpath("trip/sub");
    Start({QPath("trip")});
    TVirtualExplorerTreeview *tree = window->tvPicFolder;
    ASSERT_EQ(tree->GetFirstSelected(), tree->Model()->FindPath(QPath("trip")));
    const int children = tree->Model()->rowCount(tree->GetFirstSelected());
    ASSERT_EQ(children, 4);

    const auto selectedPath = [&] {
        TNamespace item;
        return tree->ValidateNamespace(tree->GetFirstSelected(), item) ? item.NameParseAddress() : QString();
    };
    const auto down = [&] { QTest::keyClick(tree, Qt::Key_Down); };
    const auto up = [&] { QTest::keyClick(tree, Qt::Key_Up); };
    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"down 1", down},
        {"down 2", down},
        {"down 3", down},
        {"down 4", down},
        {"up 1", up},
        {"up 2", up},
        {"end of the folder", [&] { QTest::keyClick(tree, Qt::Key_End); }},
        {"browse to the picture",
         [&] { ASSERT_TRUE(tree->BrowseTo(QPath("trip/harbour.jpg"), false, false, true, true)); }},
        {"browse to the folder",
         [&] { ASSERT_TRUE(tree->BrowseTo(QPath("trip"), false, false, true, true)); }},
        {"click on the picture",
         [&] {
             const QModelIndex node = tree->Model()->FindPath(QPath("trip/c.png"));
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
         }},
        {"up to the folder", [&] { QTest::keyClick(tree, Qt::Key_Home); }},
    };
    int pictures = 0, others = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const QString before = selectedPath();
        step.change();
        WaitForPreview();
        const QString selected = selectedPath();
        ASSERT_NE(selected, before) << "the step changes the selection";
        SCOPED_TRACE(selected.toStdString());
        if (QFileInfo(selected).isFile()) {
            ++pictures;
            const QImage expected = FullSizeScreenImage(selected.toStdString());
            ASSERT_TRUE(window->imQuickPreview->PictureLoaded());
            EXPECT_EQ(ShownColour(window->imQuickPreview),
                      expected.pixelColor(expected.width() / 2, expected.height() / 2));
            EXPECT_EQ(window->QuickPicDesc->text(),
                      selected.endsWith("harbour.jpg") ? QString("Harbour at dawn") : QString());
        } else {
            ++others;
            EXPECT_FALSE(window->imQuickPreview->PictureLoaded());
            EXPECT_EQ(window->QuickPicDesc->text(), "");
        }
    }
    EXPECT_GE(pictures, 5);
    EXPECT_GE(others, 3);
}

} // namespace
} // namespace mainwindow_test
