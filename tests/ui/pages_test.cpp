// The wizard's pages 1 to 4 driven through the real window: the folder tree and recent folders,
// the picture list with its ticks, order and captions, the album texts and the output options.
#include "tests/ui/main_window_support.h"

#include "components/VrkFXImage.h"

namespace mainwindow_test {
namespace {

using Pages = MainWindowTest;

// The folder "trip" with three pictures, a text file and a subfolder; the window on page 2.
class PicturesPage : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakePicture("trip/c.jpg");
        MakePicture("trip/a.png");
        MakePicture("trip/b.jpg");
        MakeFile("trip/notes.txt");
        QDir(home.path()).mkpath("trip/sub");
        Start({QPath("trip")});
        Click(window->pg1NextBtn);
        ASSERT_EQ(Page(), 1);
    }

    Drawn Draw(int index) const { return DrawListItem(*window, index); }

    // Drops the selected picture on the item at index (Count() drops below the last item).
    void DropOn(int index) const
    {
        const QRect rect = window->pictureList->ItemRect(std::min(index, window->pictureList->Count() - 1));
        QPoint point = rect.center();
        if (index >= window->pictureList->Count())
            point.ry() += rect.height() * 3;
        ASSERT_TRUE(window->pictureList->DragOver(window->pictureList, point));
        window->pictureList->DragDrop(window->pictureList, point);
    }

    PictureRecordPtr Picture(const std::string &name) const
    {
        return Project().GetPicture(static_cast<unsigned>(IndexOf(name)));
    }
};

// ---- Page 1 ----

TEST_F(Pages, TreeListsFoldersAndOnlyReadablePictureNames)
{
    MakePicture("trip/a.jpg");
    MakeFile("trip/notes.txt");
    MakeFile("trip/fake.png", "text with a picture's name");
    QDir(home.path()).mkpath("trip/sub");
    TfrmMain &window = Start({QPath("trip")});
    ExplorerModel *model = window.tvPicFolder->Model();
    const QModelIndex folder = model->FindPath(QPath("trip"));
    ASSERT_TRUE(folder.isValid());
    model->EnsureListed(folder);
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row)
        names << QFileInfo(model->Item(model->index(row, 0, folder))->NameParseAddress()).fileName();
    names.sort();
    EXPECT_EQ(names, QStringList({"a.jpg", "fake.png", "sub"}));
}

TEST_F(Pages, ClickingAPictureShowsItAndItsFirstCaption)
{
    CopyFixture("comment-and-exif-16x12.jpg", "trip/harbour.jpg");
    CopyFixture("iptc-only-16x12.jpg", "trip/iptc.jpg");
    MakeFile("trip/broken.jpg");
    TfrmMain &window = Start({QPath("trip")});
    const auto clickOn = [&](const QString &relative) {
        ASSERT_TRUE(window.tvPicFolder->BrowseTo(QPath(relative), false, false, true, true));
        QCoreApplication::processEvents();
        const QRect rect = window.tvPicFolder->visualRect(window.tvPicFolder->GetFirstSelected());
        QTest::mouseClick(window.tvPicFolder->viewport(), Qt::LeftButton, {}, rect.center());
        WaitForPreview();
    };
    clickOn("trip/harbour.jpg");
    EXPECT_TRUE(window.imQuickPreview->PictureLoaded());
    EXPECT_EQ(window.QuickPicDesc->text(), "Harbour at dawn");
    clickOn("trip/iptc.jpg");
    EXPECT_EQ(window.QuickPicDesc->text(), "IPTC caption");
    // A folder is no picture: the preview of the picture no longer selected goes.
    clickOn("trip");
    EXPECT_FALSE(window.imQuickPreview->PictureLoaded());
    EXPECT_EQ(window.QuickPicDesc->text(), "");
    clickOn("trip/broken.jpg");
    EXPECT_FALSE(window.imQuickPreview->PictureLoaded());
    EXPECT_EQ(window.QuickPicDesc->text(), "");
}

// Previewing a picture of the project's own folder (a selection change) keeps what the user did
// on page 2: ticks, captions and order; page 2 rescans into the pictures it has.
TEST_F(Pages, PreviewClickInTheProjectFolderKeepsThePictures)
{
    MakePicture("trip/a.jpg");
    MakePicture("trip/b.jpg");
    MakePicture("other/c.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Click(window.SortDescending);
    ClickTick(IndexOf("a.jpg"));
    ClickItem(IndexOf("b.jpg"));
    QTest::keyClicks(window.meDescription, "Sand");
    Click(window.pg3PrevBtn);
    const auto clickOn = [&](const QString &relative) {
        ASSERT_TRUE(window.tvPicFolder->BrowseTo(QPath(relative), false, false, true, true));
        QCoreApplication::processEvents();
        const QRect rect = window.tvPicFolder->visualRect(window.tvPicFolder->GetFirstSelected());
        QTest::mouseClick(window.tvPicFolder->viewport(), Qt::LeftButton, {}, rect.center());
        WaitForPreview();
    };
    for (const QString &clicked : {QString("trip/a.jpg"), QString("trip/b.jpg"), QString("trip")}) {
        SCOPED_TRACE(clicked.toStdString());
        clickOn(clicked);
        EXPECT_EQ(Project().GetPictureCount(), 2u);
    }
    EXPECT_FALSE(window.imQuickPreview->PictureLoaded()) << "the folder selected previews nothing";
    Click(window.pg1NextBtn);
    EXPECT_EQ(Listed(), std::vector<std::string>({"b.jpg", "a.jpg"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, false}));
    EXPECT_EQ(Project().GetPicture(0)->captions[mdCustom], "Sand");

    // A picture of another folder is a choice of that folder once page 2 scans it: a fresh list.
    Click(window.pg3PrevBtn);
    clickOn("other/c.jpg");
    EXPECT_EQ(Project().GetPictureCount(), 2u) << "only looked at so far";
    Click(window.pg1NextBtn);
    EXPECT_EQ(Project().GetInputFolder(true), Path("other/"));
    EXPECT_EQ(Listed(), std::vector<std::string>({"c.jpg"}));
}

TEST_F(Pages, RecentFolderReplacesThePicturesAndMovesToTheFront)
{
    MakePicture("one/a.jpg");
    MakePicture("two/b.jpg");
    TfrmMain &window = Start({QPath("two")});
    Click(window.pg1NextBtn);
    Click(window.pg3PrevBtn);
    window.tvPicFolder->BrowseTo(QPath("one"), true, true, true, true);
    Click(window.pg1NextBtn);
    ASSERT_EQ(Listed(), std::vector<std::string>({"a.jpg"}));
    // Page 2 appended each new folder to the box, as the tree names it.
    ASSERT_EQ(window.PicFolderBox->count(), 2);
    EXPECT_EQ(window.PicFolderBox->itemText(0), QPath("two"));
    EXPECT_EQ(GetOptions()->GetLastFolder(), Path("one/"));

    Click(window.pg3PrevBtn);
    EXPECT_EQ(window.PicFolderBox->currentIndex(), -1);
    EXPECT_EQ(Project().GetPictureCount(), 1u) << "showing page 1 again keeps the pictures";
    Pick(window.PicFolderBox, QPath("two"));
    EXPECT_EQ(GetOptions()->GetLastFolder(), Path("two/"));
    Click(window.pg1NextBtn);
    EXPECT_EQ(Listed(), std::vector<std::string>({"b.jpg"}));
    EXPECT_EQ(Project().GetPictureCount(), 1u) << "the pictures of one are gone";
    EXPECT_EQ(window.PicFolderBox->count(), 2) << "a folder already in the history is not added again";
}

TEST_F(Pages, SecondShowDoesNotRepeatTheHistory)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    const int items = window.PicFolderBox->count();
    const int styles = window.styleSheetBox->count();
    window.hide();
    window.show();
    EXPECT_EQ(window.PicFolderBox->count(), items);
    EXPECT_EQ(window.styleSheetBox->count(), styles);
}

// ---- Page 2 ----

TEST_F(PicturesPage, ScanListsReadablePicturesTickedAndDrawnBold)
{
    std::vector<std::string> names = Listed();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"a.png", "b.jpg", "c.jpg"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, true, true}));
    EXPECT_FALSE(window->Impl().folderChanged);
    EXPECT_FALSE(window->DescTypeBox->isEnabled());
    const Drawn drawn = Draw(IndexOf("b.jpg"));
    EXPECT_EQ(drawn.text, "b.jpg");
    EXPECT_TRUE(drawn.bold);
    EXPECT_EQ(drawn.colour, QColor(Qt::black));
}

// Made in a jumbled order: the scan lists by name, capitals among small letters, whatever order
// the file system keeps.
TEST_F(Pages, ScanListsAFolderInNameOrder)
{
    for (const char *name : {"photo_012.jpg", "Photo_002.png", "photo_010.jpg", "photo_013.jpg",
                             "photo_001.jpg", "photo_011.jpg"})
        MakePicture(QString("shuffled/") + name);
    TfrmMain &window = Start({QPath("shuffled")});
    Click(window.pg1NextBtn);
    EXPECT_EQ(Listed(), std::vector<std::string>({"photo_001.jpg", "Photo_002.png", "photo_010.jpg",
                                                  "photo_011.jpg", "photo_012.jpg", "photo_013.jpg"}));
}

TEST_F(PicturesPage, KnownPicturesDrawPlainAndMissingOnesRed)
{
    PictureRecordPtr known = Picture("a.png");
    known->known = true;
    PictureRecordPtr missing = Picture("b.jpg");
    missing->known = true;
    missing->present = false;
    const Drawn plain = Draw(IndexOf("a.png"));
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.colour, QColor(Qt::black));
    const Drawn red = Draw(IndexOf("b.jpg"));
    EXPECT_FALSE(red.bold);
    EXPECT_EQ(red.colour, QColor(Qt::red));
}

TEST_F(PicturesPage, UntickingAPictureLeavesItOutAndMarksTheProject)
{
    Project().SetModified(false);
    const int b = IndexOf("b.jpg");
    ClickTick(b);
    EXPECT_FALSE(window->pictureList->Checked(b));
    EXPECT_FALSE(Picture("b.jpg")->included);
    EXPECT_TRUE(Project().IsModified());
    ClickTick(b);
    EXPECT_TRUE(Picture("b.jpg")->included);
}

TEST_F(PicturesPage, AMissingPictureCannotBeTickedByAClick)
{
    Picture("c.jpg")->present = false;
    Picture("c.jpg")->included = false;
    const int c = IndexOf("c.jpg");
    window->pictureList->SetChecked(c, false);
    ClickTick(c);
    EXPECT_TRUE(Picture("c.jpg")->included);
    EXPECT_FALSE(window->pictureList->Checked(c));
}

TEST_F(PicturesPage, CheckNoneAndAllChangeEveryTickAndMark)
{
    Picture("c.jpg")->present = false;
    Project().SetModified(false);
    Click(window->CheckNoneBtn);
    EXPECT_EQ(Ticks(), std::vector<bool>({false, false, false}));
    for (const char *name : {"a.png", "b.jpg", "c.jpg"})
        EXPECT_FALSE(Picture(name)->included) << name;
    EXPECT_TRUE(Project().IsModified());
    Project().SetModified(false);
    Click(window->CheckAllBtn);
    EXPECT_EQ(Ticks(), std::vector<bool>({true, true, true})) << "even the missing picture";
    EXPECT_TRUE(Picture("c.jpg")->included);
    EXPECT_FALSE(Picture("c.jpg")->IsSelected());
    EXPECT_TRUE(Project().IsModified());
}

TEST_F(PicturesPage, SortingKeepsTheSelectionAndTheTicks)
{
    ClickTick(IndexOf("b.jpg"));
    ClickItem(IndexOf("c.jpg"));
    Click(window->SortDescending);
    EXPECT_EQ(Listed(), std::vector<std::string>({"c.jpg", "b.jpg", "a.png"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true}));
    EXPECT_EQ(window->pictureList->ItemIndex(), 0);
    Click(window->SortAscending);
    EXPECT_EQ(Listed(), std::vector<std::string>({"a.png", "b.jpg", "c.jpg"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true}));
    EXPECT_EQ(window->pictureList->ItemIndex(), 2);
}

TEST_F(PicturesPage, DraggingMovesThePictureWithItsTick)
{
    Click(window->SortAscending);
    ClickTick(0);
    ClickItem(0);
    Project().SetModified(false);
    DropOn(1);
    EXPECT_EQ(Listed(), std::vector<std::string>({"b.jpg", "a.png", "c.jpg"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true}));
    EXPECT_EQ(window->pictureList->ItemIndex(), 1);
    EXPECT_TRUE(Project().IsModified());
    DropOn(window->pictureList->Count());
    EXPECT_EQ(Listed(), std::vector<std::string>({"b.jpg", "c.jpg", "a.png"}))
        << "below the last item: to the end";
    EXPECT_EQ(window->pictureList->ItemIndex(), 2);
}

TEST_F(PicturesPage, DropsFromElsewhereAreRefused)
{
    EXPECT_FALSE(window->pictureList->DragOver(window->titleBox, window->pictureList->ItemRect(0).center()));
    EXPECT_FALSE(window->pictureList->DragOver(nullptr, window->pictureList->ItemRect(0).center()));
}

TEST_F(PicturesPage, ChoosingACaptionShowsItAndTypingMakesItCustom)
{
    PictureRecordPtr picture = Picture("b.jpg");
    picture->captions[mdComment] = "A comment";
    ClickItem(IndexOf("b.jpg"));
    EXPECT_TRUE(window->imgPreview->PictureLoaded());
    EXPECT_TRUE(window->DescTypeBox->isEnabled());
    EXPECT_EQ(window->DescTypeBox->currentIndex(), 0);
    EXPECT_EQ(window->meDescription->toPlainText(), "");

    Project().SetModified(false);
    Pick(window->DescTypeBox, "Use Metadata Comments");
    EXPECT_EQ(window->meDescription->toPlainText(), "A comment");
    EXPECT_EQ(picture->captionType, mdComment);
    Pick(window->DescTypeBox, "Use EXIF Image Description");
    EXPECT_EQ(window->meDescription->toPlainText(), "");
    EXPECT_EQ(picture->captionType, mdExif);
    EXPECT_TRUE(Project().IsModified());

    QTest::keyClicks(window->meDescription, "Dusk");
    EXPECT_EQ(window->DescTypeBox->currentIndex(), 4);
    EXPECT_EQ(picture->captionType, mdCustom);
    EXPECT_EQ(picture->captions[mdCustom], "Dusk");
    EXPECT_EQ(picture->captions[mdComment], "A comment");
    EXPECT_TRUE(Project().IsModified());
}

TEST_F(PicturesPage, SetAllCustomShowsEachPicturesOwnText)
{
    Picture("a.png")->captions[mdCustom] = "Own text";
    ClickItem(IndexOf("a.png"));
    Project().SetModified(false);
    Click(window->BitBtn5);
    EXPECT_EQ(window->DescTypeBox->currentIndex(), 4);
    EXPECT_EQ(window->meDescription->toPlainText(), "Own text");
    for (const char *name : {"a.png", "b.jpg", "c.jpg"})
        EXPECT_EQ(Picture(name)->captionType, mdCustom) << name;
    ClickItem(IndexOf("c.jpg"));
    EXPECT_EQ(window->meDescription->toPlainText(), "");
    Click(window->BitBtn1);
    EXPECT_EQ(Picture("b.jpg")->captionType, mdNone);
    EXPECT_TRUE(Project().IsModified());
}

TEST_F(PicturesPage, AutodetectShowsTheCaptionItWouldPickUntilEdited)
{
    PictureRecordPtr picture = Picture("a.png");
    picture->captionType = mdAutodetect;
    picture->captions[mdExif] = "From EXIF";
    picture->captions[mdIptc] = "From IPTC";
    ClickItem(IndexOf("a.png"));
    EXPECT_EQ(window->DescTypeBox->currentIndex(), -1);
    EXPECT_EQ(window->meDescription->toPlainText(), "From EXIF");
    EXPECT_EQ(picture->captionType, mdAutodetect);
    EXPECT_EQ(picture->captions[mdAutodetect], "");
    QTest::keyClick(window->meDescription, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(window->meDescription, "!");
    EXPECT_EQ(picture->captionType, mdCustom);
    EXPECT_EQ(picture->captions[mdCustom], "From EXIF!");
    EXPECT_EQ(picture->captions[mdAutodetect], "");
}

TEST_F(PicturesPage, ReenteringWithoutAFolderChangeDoesNotRescan)
{
    MakePicture("trip/d.jpg");
    Click(window->pg3PrevBtn);
    Click(window->pg1NextBtn);
    EXPECT_EQ(window->pictureList->Count(), 3);
    EXPECT_EQ(IndexOf("d.jpg"), -1);
}

// Picking the folder the tree already shows from the recent folders changes no selection:
// page 2 then rescans it into the pictures it has.
TEST_F(PicturesPage, RescanOfTheSameFolderKeepsOrderAndAppendsNewFiles)
{
    Click(window->SortDescending);
    ClickTick(0);
    MakePicture("trip/d.jpg");
    Click(window->pg3PrevBtn);
    Pick(window->PicFolderBox, QPath("trip"));
    EXPECT_EQ(Project().GetPictureCount(), 3u);
    EXPECT_TRUE(window->Impl().folderChanged);
    Click(window->pg1NextBtn);
    EXPECT_EQ(Listed(), std::vector<std::string>({"c.jpg", "b.jpg", "a.png", "d.jpg"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({false, true, true, true}));
}

TEST_F(Pages, SubfolderWithAPictureNameIsTakenAsAPicture)
{
    QDir(home.path()).mkpath("trip/album.jpg");
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    std::vector<std::string> names = Listed();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"a.jpg", "album.jpg"}));
}

TEST_F(Pages, MissingFolderListsNothingAndTouchesNoHistory)
{
    TfrmMain &window = Start({QPath("gone")});
    EXPECT_FALSE(window.tvPicFolder->GetFirstSelected().isValid());
    Click(window.pg1NextBtn);
    EXPECT_EQ(window.pictureList->Count(), 0);
    EXPECT_FALSE(window.Impl().folderChanged);
    EXPECT_EQ(Project().GetInputFolder(true), Path("gone/"));
    EXPECT_EQ(GetOptions()->GetLastFolder(), "");
    EXPECT_EQ(window.PicFolderBox->count(), 0);
}

// ---- Page 3 ----

TEST_F(Pages, AlbumTextsGoToTheProjectWhenTheBoxIsLeft)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.pgController->setCurrentIndex(2);
    Retype(window.titleBox, "Summer");
    EXPECT_EQ(Project().GetTitle(), "") << "not before the box is left";
    Leave(window.titleBox);
    EXPECT_EQ(Project().GetTitle(), "Summer");
    Retype(window.headingBox, "By the sea");
    Leave(window.headingBox);
    window.descBox->setFocus();
    QTest::keyClicks(window.descBox, "Line one");
    QTest::keyClick(window.descBox, Qt::Key_Return);
    QTest::keyClicks(window.descBox, "Line two");
    Leave(window.descBox);
    EXPECT_EQ(Project().GetHeading(), "By the sea");
    EXPECT_EQ(Project().GetDescription(), "Line one\nLine two");

    Project().SetTitle("From the project");
    Click(window.pg2PrevBtn);
    Click(window.pg3NextBtn);
    EXPECT_EQ(window.titleBox->text(), "From the project");
    EXPECT_EQ(window.descBox->toPlainText(), "Line one\nLine two");
}

TEST_F(Pages, LeavingABoxUnchangedStillMarksTheProject)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.pgController->setCurrentIndex(2);
    ASSERT_FALSE(Project().IsModified());
    Leave(window.headingBox);
    EXPECT_TRUE(Project().IsModified());
}

// ---- Page 4 ----

TEST_F(Pages, OutputProposalIsTheRootAndTheFolderNameUntilEdited)
{
    MakePicture("trip/a.jpg");
    TfrmMain &window = Start({QPath("trip")});
    GetOptions()->SetOutputRoot("/albums");
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.OutputFolderBox->text(), "/albums/trip");
    EXPECT_FALSE(window.Impl().outputEdited);

    Leave(window.OutputFolderBox);
    EXPECT_TRUE(window.Impl().outputEdited);
    GetOptions()->SetOutputRoot("/elsewhere");
    Click(window.pg4PrevBtn);
    Click(window.pg2NextBtn);
    EXPECT_EQ(window.OutputFolderBox->text(), "/albums/trip") << "left once: no more proposals";

    window.OutputFolderBox->clear();
    Click(window.pg4PrevBtn);
    Click(window.pg2NextBtn);
    EXPECT_EQ(window.OutputFolderBox->text(), "/elsewhere/trip") << "an emptied box gets one again";
}

TEST_F(Pages, RootPictureFolderProposesTheOutputRootItself)
{
    TfrmMain &window = Start({"/"});
    GetOptions()->SetOutputRoot("/albums");
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.OutputFolderBox->text(), "/albums/");
}

struct SizeCase {
    const char *name;
    unsigned tnMax, tnQuality, fullMax, fullQuality;
    int thumbSpin, thumbQualitySpin, fullSpin, fullQualitySpin;
    const char *thumbChoice; // the standard box's text afterwards; it started at "40 x 40"
};

class OutputSizes : public MainWindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(OutputSizes, SpinsShowTheProjectsSizesClamped)
{
    const SizeCase &row = GetParam();
    TfrmMain &window = Start({QPath("Pictures")});
    window.stdThumbSizes->setCurrentIndex(0);
    Project().SetSizes(row.tnMax, row.tnQuality, row.fullMax, row.fullQuality);
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.maxThumbWidth->value(), row.thumbSpin);
    EXPECT_EQ(window.thumbQuality->value(), row.thumbQualitySpin);
    EXPECT_EQ(window.maxFullWidth->value(), row.fullSpin);
    EXPECT_EQ(window.fullQuality->value(), row.fullQualitySpin);
    EXPECT_EQ(window.stdThumbSizes->currentText(), row.thumbChoice);
    // Showing the sizes is no change of them.
    EXPECT_EQ(Project().GetTnMax(), row.tnMax);
    EXPECT_EQ(Project().GetFullQuality(), row.fullQuality);
    EXPECT_FALSE(Project().IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OutputSizes,
    ::testing::Values(SizeCase{"standard_size_selected", 100, 30, 1024, 90, 100, 30, 1024, 90, "100 x 100"},
                      SizeCase{"odd_size_keeps_choice", 90, 50, 700, 80, 90, 50, 700, 80, "40 x 40"},
                      SizeCase{"below_range_clamped_up", 0, 5, 0, 5, 1, 10, 1, 10, "40 x 40"},
                      SizeCase{"above_range_clamped_down", 900, 120, 5000, 101, 640, 100, 4096, 100,
                               "40 x 40"}),
    [](const auto &info) { return std::string(info.param.name); });

// Sizes and qualities chosen on page 4 (picked, stepped or typed) are the project's at once:
// they survive leaving the page and are in the saved file.
TEST_F(Pages, SizesChosenOnPageFourStayInTheProject)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.pgController->setCurrentIndex(3);
    ASSERT_FALSE(Project().IsModified());
    Pick(window.stdFullSizes, "1280 x 1280");
    EXPECT_EQ(Project().GetFullMax(), 1280u);
    EXPECT_TRUE(Project().IsModified());
    QTest::keyClick(window.maxThumbWidth, Qt::Key_Up); // one step of 10
    Retype(window.thumbQuality, "55");
    Retype(window.fullQuality, "500"); // above the range: clamped as the spin does
    Leave(window.fullQuality);
    EXPECT_EQ(window.fullQuality->value(), 100);

    Click(window.pg4PrevBtn);
    Click(window.pg2NextBtn);
    EXPECT_EQ(window.maxFullWidth->value(), 1280);
    EXPECT_EQ(window.maxThumbWidth->value(), 110);
    EXPECT_EQ(window.thumbQuality->value(), 55);
    EXPECT_EQ(window.fullQuality->value(), 100);

    ChooseFile(QPath("sizes.gproj"));
    window.SaveAs1->trigger();
    ProjectData saved;
    ASSERT_TRUE(saved.LoadProject(Path("sizes.gproj")));
    EXPECT_EQ(saved.GetTnMax(), 110u);
    EXPECT_EQ(saved.GetTnQuality(), 55u);
    EXPECT_EQ(saved.GetFullMax(), 1280u);
    EXPECT_EQ(saved.GetFullQuality(), 100u);
}

TEST_F(Pages, StandardSizeSetsItsSpin)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.pgController->setCurrentIndex(3);
    Pick(window.stdFullSizes, "1280 x 1280");
    EXPECT_EQ(window.maxFullWidth->value(), 1280);
    Pick(window.stdThumbSizes, "40 x 40");
    EXPECT_EQ(window.maxThumbWidth->value(), 40);
    EXPECT_EQ(window.MaxThumbWidth(), 40);
    EXPECT_EQ(window.MaxFullWidth(), 1280);
}

TEST_F(Pages, StylesAreTheFoldersBesideTheProgramWithAPreview)
{
    TfrmMain &window = Start({QPath("Pictures")});
    QStringList styles;
    for (int i = 0; i < window.styleSheetBox->count(); ++i)
        styles << window.styleSheetBox->itemText(i);
    styles.sort();
    EXPECT_EQ(styles, QStringList({"Classic", "Dark", "Minimal"}));
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.styleSheetBox->currentIndex(), -1);
    EXPECT_FALSE(window.imgStylePreview->PictureLoaded());
    Pick(window.styleSheetBox, "Dark");
    EXPECT_EQ(Project().GetStyle(), "Dark");
    EXPECT_TRUE(window.imgStylePreview->PictureLoaded());
    EXPECT_TRUE(Project().IsModified());
}

TEST_F(Pages, ProjectStyleIsSelectedOnEntryWithoutMarking)
{
    TfrmMain &window = Start({QPath("Pictures")});
    Project().SetStyle("Classic");
    Project().SetModified(false);
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.styleSheetBox->currentText(), "Classic");
    EXPECT_TRUE(window.imgStylePreview->PictureLoaded());
    EXPECT_FALSE(Project().IsModified()) << "showing the project's style is no change of it";
}

// A style name from a project file that would leave the styles folder names no style: the
// box and the preview keep what they showed and the name stays in the project.
struct StyleCase {
    const char *name;
    const char *style;
};

class UnlistedStyle : public MainWindowTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(UnlistedStyle, PreviewsNothing)
{
    TfrmMain &window = Start({QPath("Pictures")});
    Project().SetStyle(GetParam().style);
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.styleSheetBox->currentIndex(), -1);
    EXPECT_FALSE(window.imgStylePreview->PictureLoaded());
    EXPECT_EQ(Project().GetStyle(), GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(Names, UnlistedStyle,
                         ::testing::Values(StyleCase{"parent", ".."}, StyleCase{"self", "."},
                                           StyleCase{"through_parent", "../styles/Dark"},
                                           StyleCase{"nested", "Dark/../Classic"},
                                           StyleCase{"absolute", "/etc"}, StyleCase{"other_case", "dark"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Pages, NewClearsTheStyleAndTheOutputEdit)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.pgController->setCurrentIndex(3);
    Pick(window.styleSheetBox, "Minimal");
    Leave(window.OutputFolderBox);
    Answer(QMessageBox::No);
    window.New1->trigger();
    EXPECT_EQ(window.styleSheetBox->currentIndex(), -1);
    EXPECT_FALSE(window.imgStylePreview->PictureLoaded());
    EXPECT_EQ(Project().GetStyle(), "");
    EXPECT_FALSE(window.Impl().outputEdited);
}

TEST_F(Pages, EnteringPageFourResetsTheProgress)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.SetProgress(3, 7);
    window.SetProgressCaption("Processing 3 of 7");
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.ProgressPosition(), 0);
    EXPECT_EQ(window.ProgressLabel->text(), "");
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// The top node is no file-system object: a click on it clears the quick preview, and page 2
// then has no folder of the tree to take and scans the project's folder again.
TEST_F(Pages, ClickOnTheVirtualTopClearsThePreviewAndKeepsTheProjectFolder)
{
    CopyFixture("comment-and-exif-16x12.jpg", "trip/harbour.jpg");
    TfrmMain &window = Start({QPath("trip")});
    ASSERT_TRUE(window.tvPicFolder->BrowseTo(QPath("trip/harbour.jpg"), false, false, true, true));
    window.tvPicFolderClick();
    WaitForPreview();
    ASSERT_EQ(window.QuickPicDesc->text(), "Harbour at dawn");
    const QModelIndex top = window.tvPicFolder->Model()->index(0, 0);
    window.tvPicFolder->collapseAll();
    window.tvPicFolder->scrollTo(top);
    QCoreApplication::processEvents();
    QTest::mouseClick(window.tvPicFolder->viewport(), Qt::LeftButton, {},
                      window.tvPicFolder->visualRect(top).center());
    ASSERT_EQ(window.tvPicFolder->GetFirstSelected(), top);
    EXPECT_FALSE(window.imQuickPreview->PictureLoaded());
    EXPECT_EQ(window.QuickPicDesc->text(), "");
    EXPECT_TRUE(window.Impl().folderChanged);
    Click(window.pg1NextBtn);
    EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
    EXPECT_EQ(Listed(), std::vector<std::string>({"harbour.jpg"}));
    EXPECT_EQ(GetOptions()->GetLastFolder(), "");
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// Opening the menu takes the focus from the box without leaving it: text typed and then saved
// through the menu is not yet in the project.
TEST_F(Pages, MenuOpeningIsNoLeavingOfTheTitleBox)
{
    TfrmMain &window = Start({QPath("Pictures")});
    window.pgController->setCurrentIndex(2);
    Retype(window.titleBox, "Summer");
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(window.titleBox, &toMenu);
    EXPECT_EQ(Project().GetTitle(), "");
    QFocusEvent toOtherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(window.titleBox, &toOtherWindow);
    EXPECT_EQ(Project().GetTitle(), "");
    QFocusEvent byMouse(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(window.titleBox, &byMouse);
    EXPECT_EQ(Project().GetTitle(), "Summer");
}

// A menu opened from a page-3 box and closed again, by key or by mouse, is no leaving of the box;
// a move of the focus to another control is, also when the menu bar had the keys meanwhile.
TEST_F(Pages, AMenuOpenedAndClosedIsNoLeavingOfTheBox)
{
    // Alt+F opens the menu; Escape closes it and leaves the keys with the menu bar. The menu's
    // window is activated while it is open, as on a desktop.
    const auto openByKey = [](TfrmMain &w) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activePopupWidget(), w.File1);
        QTest::keyClick(w.File1, Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), w.MainMenu1);
    };
    const struct {
        const char *name;
        std::function<void(TfrmMain &)> act;
        bool left;
    } ways[] = {
        {"menu by key, closed by key",
         [openByKey](TfrmMain &w) {
             openByKey(w);
             QTest::keyClick(w.MainMenu1, Qt::Key_Escape); // the menu bar gives the keys back
         },
         false},
        {"menu by mouse, closed by a click on its title",
         [](TfrmMain &w) {
             const QPoint title = w.MainMenu1->actionGeometry(w.File1->menuAction()).center();
             QTest::mouseClick(w.MainMenu1, Qt::LeftButton, {}, title);
             QCoreApplication::processEvents();
             ASSERT_EQ(QApplication::activePopupWidget(), w.File1);
             QTest::mouseClick(w.File1, Qt::LeftButton, {},
                               w.File1->mapFromGlobal(w.MainMenu1->mapToGlobal(title)));
             ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
         },
         false},
        {"a letter typed and Tab",
         [](TfrmMain &) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
         },
         true},
        {"menu by key, then a click on a button",
         [openByKey](TfrmMain &w) {
             openByKey(w);
             Click(w.pg2PrevBtn);
         },
         true},
    };
    TfrmMain &window = Start({QPath("Pictures")});
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QWidget *box :
         std::initializer_list<QWidget *>{window.titleBox, window.headingBox, window.descBox}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(box->objectName().toStdString() + ": " + way.name);
            window.pgController->setCurrentIndex(2);
            box->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), box);
            Project().SetModified(false);
            way.act(window);
            EXPECT_EQ(Project().IsModified(), way.left);
            if (!way.left) {
                EXPECT_EQ(QApplication::focusWidget(), box);
            }
        }
    }
    Project().SetModified(false); // the window closes without a question
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

TEST_F(Pages, KeepInSourceProposesAFolderInsideThePictureFolder)
{
    SaveSettings([](Options &) {});
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(text.contains("keep_in_source=\"false\""));
    text.replace("keep_in_source=\"false\"", "keep_in_source=\"true\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    TfrmMain &window = Start({QPath("trip")});
    ASSERT_TRUE(GetOptions()->GetKeepInSource());
    window.pgController->setCurrentIndex(3);
    EXPECT_EQ(window.OutputFolderBox->text(), QPath("trip/Galvizer"));
}

// A project saved, replaced by a new one, and loaded back: its pictures come back known, in
// their order, with their ticks and captions; a picture gone from the folder is red and
// unticked, a file added since is bold and ticked.
TEST_F(Pages, SavedProjectComesBackAfterNew)
{
    MakePicture("trip/a.jpg");
    MakePicture("trip/b.jpg");
    MakePicture("trip/c.jpg");
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    Click(window.SortDescending);
    ClickTick(IndexOf("b.jpg"));
    ClickItem(IndexOf("a.jpg"));
    QTest::keyClicks(window.meDescription, "First");
    window.pgController->setCurrentIndex(2);
    Retype(window.titleBox, "Trip");
    Leave(window.titleBox);

    ChooseFile(QPath("trip.gproj"));
    window.SaveAs1->trigger();
    ASSERT_TRUE(QFile::exists(QPath("trip.gproj")));
    ASSERT_FALSE(Project().IsModified());

    GetOptions()->SetStartupFolder(Path("Pictures"));
    EXPECT_FALSE(Project().IsModified());
    window.New1->trigger();
    EXPECT_TRUE(seen.isEmpty()) << "saved: New asks nothing";
    EXPECT_EQ(Project().GetTitle(), "");
    EXPECT_FALSE(Project().IsModified()) << "a new project: Load asks nothing";
    Answer(QMessageBox::No); // none is expected; answered, a question would only be counted
    ChooseFile(QPath("trip.gproj"));
    QFile::remove(QPath("trip/c.jpg"));
    MakePicture("trip/d.jpg");
    window.Load1->trigger();
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Project().GetTitle(), "Trip");
    EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
    EXPECT_EQ(window.pictureList->Count(), 0);

    Click(window.pg1NextBtn);
    EXPECT_EQ(Listed(), std::vector<std::string>({"c.jpg", "b.jpg", "a.jpg", "d.jpg"}));
    EXPECT_EQ(Ticks(), std::vector<bool>({false, false, true, true}));
    EXPECT_EQ(DrawListItem(window, 0).colour, QColor(Qt::red));
    EXPECT_FALSE(DrawListItem(window, 1).bold);
    EXPECT_EQ(DrawListItem(window, 2).colour, QColor(Qt::black));
    EXPECT_TRUE(DrawListItem(window, 3).bold);
    ClickItem(2);
    EXPECT_EQ(window.DescTypeBox->currentIndex(), 4);
    EXPECT_EQ(window.meDescription->toPlainText(), "First");

    // Save writes to the loaded file without asking for a name.
    Project().SetTitle("Trip again");
    window.Save1->trigger();
    ProjectData reread;
    reread.LoadProject(Path("trip.gproj"));
    EXPECT_EQ(reread.GetTitle(), "Trip again");
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// Text typed into a box that still has the focus is taken over before the menu acts on the
// project, as leaving the box would: Save writes it.
TEST_F(Pages, SaveFromTheMenuTakesOverTheBoxBeingEdited)
{
    const struct {
        const char *name;
        std::function<QWidget *(TfrmMain &)> box;
        std::function<std::string(const ProjectData &)> stored;
    } rows[] = {
        {"title", [](TfrmMain &w) { return w.titleBox; }, [](const ProjectData &p) { return p.GetTitle(); }},
        {"heading", [](TfrmMain &w) { return w.headingBox; },
         [](const ProjectData &p) { return p.GetHeading(); }},
        {"description", [](TfrmMain &w) { return w.descBox; },
         [](const ProjectData &p) { return p.GetDescription(); }},
    };
    {
        ProjectData project;
        project.CreateProject(Path("Pictures"));
        project.SaveProjectAs(Path("trip.gproj"));
    }
    TfrmMain &window = Start({QPath("trip.gproj")}); // loaded, so Save writes to that file
    Click(window.pg1NextBtn);
    Click(window.pg3NextBtn);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget *box = row.box(window);
        box->setFocus();
        ASSERT_EQ(window.focusWidget(), box);
        QTest::keyClicks(box, QString("Typed ") + row.name);
        window.Save1->trigger();
        ProjectData saved;
        ASSERT_TRUE(saved.LoadProject(Path("trip.gproj")));
        EXPECT_EQ(row.stored(saved), std::string("Typed ") + row.name);
        EXPECT_FALSE(Project().IsModified());
    }
    // The box still has the focus, but its text is saved: New has nothing to ask about.
    AnswerNext<QMessageBox>([](QMessageBox &box) { box.reject(); });
    window.New1->trigger();
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    EXPECT_EQ(Project().GetDescription(), "");
}

// The same for Save As, New, Load, Exit and Go: each finds the edit in the project first.
TEST_F(Pages, EveryProjectActionTakesOverTheBoxBeingEdited)
{
    MakePicture("trip/a.jpg");
    const struct {
        const char *name;
        std::function<void(TfrmMain &)> act;
    } rows[] = {
        {"Save As",
         [this](TfrmMain &w) {
             ChooseFile(QPath("as.gproj"));
             w.SaveAs1->trigger();
         }},
        {"New",
         [this](TfrmMain &w) {
             Answer(QMessageBox::Cancel);
             w.New1->trigger();
         }},
        {"Load",
         [this](TfrmMain &w) {
             Answer(QMessageBox::Cancel);
             w.Load1->trigger();
         }},
        {"Exit",
         [this](TfrmMain &w) {
             Answer(QMessageBox::No);
             w.Exit1->trigger();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmMain &window = Start({QPath("trip")});
        Click(window.pg1NextBtn);
        Click(window.pg3NextBtn);
        Project().SetModified(false);
        window.titleBox->setFocus();
        QTest::keyClicks(window.titleBox, "Summer");
        row.act(window);
        EXPECT_EQ(Project().GetTitle(), "Summer");
        if (row.name == std::string("Save As")) {
            ProjectData saved;
            ASSERT_TRUE(saved.LoadProject(Path("as.gproj")));
            EXPECT_EQ(saved.GetTitle(), "Summer");
        } else {
            EXPECT_EQ(seen.value(0), "Would you like to save your current project first?")
                << "the edit counts";
        }
        seen.clear();
        Project().SetModified(false); // closes without a question
        window.close();
    }

    // Go pressed by its key: the folder box being edited counts as edited.
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    window.pgController->setCurrentIndex(3);
    window.OutputFolderBox->setFocus();
    Retype(window.OutputFolderBox, QPath("album"));
    ASSERT_FALSE(window.Impl().outputEdited);
    window.GoBtn->click();
    EXPECT_TRUE(window.Impl().outputEdited);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.Impl().running; }, 20000));
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// A loaded project with a picture unticked, the order changed and a caption: looking at another
// folder (by a click in the tree, or Down in the recent folders) and coming back changes nothing,
// not even the modified flag; a real change of folder lists that folder's pictures.
TEST_F(Pages, ALookAtAnotherFolderAndBackKeepsTheProject)
{
    MakePicture("trip/a.jpg");
    MakePicture("trip/b.jpg");
    MakePicture("trip/c.jpg");
    MakePicture("other/x.jpg");
    {
        TfrmMain &window = Start({QPath("trip")});
        Click(window.pg1NextBtn);
        Click(window.SortDescending);
        ClickTick(IndexOf("b.jpg"));
        ClickItem(IndexOf("a.jpg"));
        QTest::keyClicks(window.meDescription, "Sand");
        ChooseFile(QPath("trip.gproj"));
        window.SaveAs1->trigger();
        ASSERT_FALSE(Project().IsModified());
    }
    SaveSettings([this](Options &options) { options.AddToHistory(Path("other")); });
    const struct {
        const char *name;
        std::function<void()> look;
    } rows[] = {
        {"tree", [this] { ClickInTree("other"); }},
        {"recent folders",
         [this] {
             window->PicFolderBox->setFocus();
             QTest::keyClick(window->PicFolderBox, Qt::Key_Down);
             EXPECT_EQ(window->PicFolderBox->currentText(), QPath("other/"));
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmMain &window = Start({QPath("trip.gproj")});
        ASSERT_EQ(Page(), 0);
        row.look();
        EXPECT_TRUE(window.Impl().folderChanged);
        ClickInTree("trip");
        Click(window.pg1NextBtn);
        EXPECT_EQ(Listed(), std::vector<std::string>({"c.jpg", "b.jpg", "a.jpg"}));
        EXPECT_EQ(Ticks(), std::vector<bool>({true, false, true}));
        EXPECT_EQ(Project().GetPicture(2)->captionType, mdCustom);
        EXPECT_EQ(Project().GetPicture(2)->captions[mdCustom], "Sand");
        EXPECT_FALSE(Project().IsModified()) << "the project is as loaded";

        // A real change of folder: page 2 lists that folder's pictures alone.
        Click(window.pg3PrevBtn);
        row.look();
        Click(window.pg1NextBtn);
        EXPECT_EQ(Project().GetInputFolder(true), Path("other/"));
        EXPECT_EQ(Listed(), std::vector<std::string>({"x.jpg"}));
        EXPECT_TRUE(Project().IsModified());
        Project().SetModified(false); // the window closes without a question
    }
}

// Load brings the project's own output folder to page 4, whatever the box held before, and a
// project without one gets the proposal. Leaving the box unchanged is no change of the project,
// nor is the proposal it then keeps; a folder typed there is the project's at once, run or no run.
TEST_F(Pages, LoadedProjectShowsItsOwnOutputFolder)
{
    const struct {
        const char *name;
        std::string output; // in the project file
        QString shown;
    } rows[] = {
        {"its own folder", Path("albums/trip"), QPath("albums/trip")},
        {"none: the proposal", "", "/root-of-albums/trip"},
    };
    QDir(home.path()).mkpath("trip");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        {
            ProjectData project;
            project.CreateProject(Path("trip"));
            project.SetOutputFolder(row.output);
            project.SaveProjectAs(Path("trip.gproj"));
        }
        TfrmMain &window = Start({QPath("Pictures")});
        GetOptions()->SetOutputRoot("/root-of-albums/");
        window.pgController->setCurrentIndex(3);
        Retype(window.OutputFolderBox, QPath("albums/real"));
        Leave(window.OutputFolderBox);
        ASSERT_TRUE(window.Impl().outputEdited);

        Answer(QMessageBox::No);
        ChooseFile(QPath("trip.gproj"));
        window.Load1->trigger();
        ASSERT_EQ(Project().GetInputFolder(true), Path("trip/"));
        EXPECT_FALSE(window.Impl().outputEdited);
        window.pgController->setCurrentIndex(3);
        EXPECT_EQ(window.OutputFolderBox->text(), row.shown);
        EXPECT_FALSE(Project().IsModified()) << "showing the folder is no edit";

        Leave(window.OutputFolderBox);
        EXPECT_EQ(Project().GetOutputFolder(false), row.shown.toStdString());
        EXPECT_FALSE(Project().IsModified()) << "the proposal became its folder, which is no edit";

        Project().SetModified(false);
        Retype(window.OutputFolderBox, QPath("albums/typed"));
        Leave(window.OutputFolderBox);
        EXPECT_TRUE(Project().IsModified());
        window.Save1->trigger();
        ProjectData saved;
        ASSERT_TRUE(saved.LoadProject(Path("trip.gproj")));
        EXPECT_EQ(saved.GetOutputFolder(true), Path("albums/typed/"));
    }
}

} // namespace
} // namespace mainwindow_test

namespace mainwindow_test {
namespace {

// The project "trip" of a.jpg (a caption of its own) and b.jpg (unticked), b first, saved in
// trip.gproj with the output folder albums/trip; "other" holds x.jpg.
class SavedTrip : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakePicture("trip/a.jpg");
        MakePicture("trip/b.jpg");
        MakePicture("other/x.jpg");
        ProjectData project;
        project.CreateProject(Path("trip"));
        project.FindOrAddPicture(Path("trip/b.jpg"))->included = false;
        const PictureRecordPtr a = project.FindOrAddPicture(Path("trip/a.jpg"));
        a->captions[mdCustom] = "Sand";
        a->captionType = mdCustom;
        project.SetOutputFolder(Path("albums/trip"));
        project.SaveProjectAs(Path("trip.gproj"));
    }

    // Loads trip.gproj through the menu of a window that showed another folder first.
    TfrmMain &LoadTrip()
    {
        TfrmMain &window = Start({QPath("Pictures")});
        ChooseFile(QPath("trip.gproj"));
        window.Load1->trigger();
        EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
        return window;
    }
};

// A project whose picture folder is gone (a drive not mounted, a folder renamed) keeps its
// pictures, with their ticks, order and captions, shown missing, whatever the tree still has
// selected; only a folder the user chooses takes their place.
TEST_F(SavedTrip, PicturesOfAFolderThatIsGoneStayUntilTheUserChoosesAnother)
{
    SaveSettings([this](Options &options) { options.AddToHistory(Path("gone")); });
    ASSERT_TRUE(QDir(home.path()).rename("trip", "trip-unmounted"));
    const struct {
        const char *name;
        std::function<void()> choose;
        std::vector<std::string> listed;
    } rows[] = {
        {"nothing chosen", [] {}, {"b.jpg", "a.jpg"}},
        {"a recent folder that is gone too",
         [this] {
             window->PicFolderBox->setFocus();
             QTest::keyClick(window->PicFolderBox, Qt::Key_Down);
             ASSERT_EQ(window->PicFolderBox->currentText(), QPath("gone/"));
         },
         {"b.jpg", "a.jpg"}},
        {"another folder clicked", [this] { ClickInTree("other"); }, {"x.jpg"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmMain &window = LoadTrip();
        TNamespace shown;
        ASSERT_TRUE(window.tvPicFolder->ValidateNamespace(window.tvPicFolder->GetFirstSelected(), shown));
        ASSERT_EQ(shown.NameParseAddress(), QPath("Pictures")) << "the tree keeps its selection";
        row.choose();
        Click(window.pg1NextBtn);
        EXPECT_EQ(Listed(), row.listed);
        if (row.listed.size() == 1) {
            EXPECT_EQ(Project().GetInputFolder(true), Path("other/"));
            EXPECT_TRUE(Project().IsModified());
            Project().SetModified(false); // the window closes without a question
            continue;
        }
        EXPECT_EQ(Project().GetInputFolder(true), Path("trip/"));
        EXPECT_EQ(Ticks(), std::vector<bool>({false, false}));
        EXPECT_FALSE(Project().GetPicture(0)->included);
        EXPECT_TRUE(Project().GetPicture(1)->included);
        EXPECT_EQ(Project().GetPicture(1)->captions[mdCustom], "Sand");
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(DrawListItem(window, i).colour, QColor(Qt::red)) << i;
        EXPECT_FALSE(Project().IsModified());
        EXPECT_EQ(window.PicFolderBox->findText(QPath("Pictures")), -1)
            << "no history of a folder not chosen";
    }
}

// After a project whose folder is gone was loaded, a click on the folder the tree still shows
// chooses it, as a click on any other folder would; a click beside the nodes chooses nothing.
TEST_F(SavedTrip, AClickOnTheFolderTheTreeShowsChoosesIt)
{
    MakePicture("Pictures/p.jpg");
    ASSERT_TRUE(QDir(home.path()).rename("trip", "trip-unmounted"));
    const struct {
        const char *name;
        std::function<QPoint(TfrmMain &)> where;
        std::vector<std::string> listed;
        std::string folder;
    } rows[] = {
        {"on the folder shown",
         [](TfrmMain &w) { return w.tvPicFolder->visualRect(w.tvPicFolder->GetFirstSelected()).center(); },
         {"p.jpg"},
         Path("Pictures/")},
        {"below the last node",
         [](TfrmMain &w) { return QPoint(4, w.tvPicFolder->viewport()->height() - 4); },
         {"b.jpg", "a.jpg"},
         Path("trip/")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmMain &window = LoadTrip();
        TNamespace shown;
        ASSERT_TRUE(window.tvPicFolder->ValidateNamespace(window.tvPicFolder->GetFirstSelected(), shown));
        ASSERT_EQ(shown.NameParseAddress(), QPath("Pictures"));
        QCoreApplication::processEvents();
        const QPoint point = row.where(window);
        ASSERT_EQ(window.tvPicFolder->indexAt(point).isValid(), row.folder == Path("Pictures/"));
        QTest::mouseClick(window.tvPicFolder->viewport(), Qt::LeftButton, {}, point);
        Click(window.pg1NextBtn);
        EXPECT_EQ(Listed(), row.listed);
        EXPECT_EQ(Project().GetInputFolder(true), row.folder);
        Project().SetModified(false); // the window closes without a question
    }
}

// When the pictures give way to another folder's, page 4 proposes an output folder for that
// folder, as for a new project; a look elsewhere and back keeps the project's own folder.
TEST_F(SavedTrip, AnotherPictureFolderGetsItsOwnOutputProposal)
{
    const struct {
        const char *name;
        std::function<void(TfrmMain &)> choose;
        QString shown;
        std::string stored;
    } rows[] = {
        {"another folder", [this](TfrmMain &) { ClickInTree("other"); }, "/root-of-albums/other", ""},
        {"a look elsewhere and back",
         [this](TfrmMain &) {
             ClickInTree("other");
             ClickInTree("trip");
         },
         QPath("albums/trip"), Path("albums/trip/")},
        {"a folder typed for the project, then another folder",
         [this](TfrmMain &w) {
             Click(w.pg1NextBtn);
             w.pgController->setCurrentIndex(3);
             Retype(w.OutputFolderBox, QPath("albums/typed"));
             Leave(w.OutputFolderBox);
             w.pgController->setCurrentIndex(0);
             ClickInTree("other");
         },
         "/root-of-albums/other", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmMain &window = LoadTrip();
        GetOptions()->SetOutputRoot("/root-of-albums/");
        row.choose(window);
        Click(window.pg1NextBtn);
        window.pgController->setCurrentIndex(3);
        EXPECT_EQ(window.OutputFolderBox->text(), row.shown);
        EXPECT_EQ(Project().GetOutputFolder(true), row.stored);
        Project().SetModified(false); // the window closes without a question
    }
}

// After New or Load, page 2 shows no caption of the project before.
TEST_F(SavedTrip, NewAndLoadLeaveNoCaptionOfTheProjectBefore)
{
    const struct {
        const char *name;
        std::function<void(TfrmMain &)> replace;
    } rows[] = {
        {"New", [](TfrmMain &w) { w.New1->trigger(); }},
        {"Load",
         [this](TfrmMain &w) {
             ChooseFile(QPath("trip.gproj"));
             w.Load1->trigger();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TfrmMain &window = Start({QPath("trip.gproj")});
        GetOptions()->SetStartupFolder(Path("trip"));
        Click(window.pg1NextBtn);
        ClickItem(IndexOf("a.jpg"));
        ASSERT_EQ(window.meDescription->toPlainText(), "Sand");
        row.replace(window);
        Click(window.pg1NextBtn);
        EXPECT_EQ(window.meDescription->toPlainText(), "");
        EXPECT_EQ(window.DescTypeBox->currentIndex(), -1);
        EXPECT_FALSE(window.meDescription->isEnabled());
        Project().SetModified(false); // the window closes without a question
    }
}

// On a first start the keys work in the tree at once, also without a pictures folder to show.
TEST_F(Pages, FirstStartGivesTheTreeTheFocus)
{
    for (const bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "with a pictures folder" : "without one");
        if (!pictures) {
            ASSERT_TRUE(QDir(QPath("Pictures")).removeRecursively());
        }
        *GetOptions() = Options();
        TfrmMain &window = Start({});
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::focusWidget(), window.tvPicFolder);
        const QModelIndex before = window.tvPicFolder->GetFirstSelected();
        EXPECT_EQ(before.isValid(), pictures);
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Down); // to whatever has the focus
        const QModelIndex after = window.tvPicFolder->GetFirstSelected();
        EXPECT_TRUE(after.isValid());
        EXPECT_NE(after, before);
    }
}

// Names are ordered with their letters folded to capitals, so "_" comes after every letter:
// in the scan, and in both sorts.
TEST_F(Pages, NameOrderPutsTheUnderscoreAfterTheLetters)
{
    for (const char *name : {"_x.jpg", "B.jpg", "a.jpg", "b2.jpg"})
        MakePicture(QString("trip/") + name);
    const struct {
        const char *name;
        const char *button; // none: the scan's order
        std::vector<std::string> listed;
    } rows[] = {
        {"scan", nullptr, {"a.jpg", "B.jpg", "b2.jpg", "_x.jpg"}},
        {"descending", "SortDescending", {"_x.jpg", "b2.jpg", "B.jpg", "a.jpg"}},
        {"ascending", "SortAscending", {"a.jpg", "B.jpg", "b2.jpg", "_x.jpg"}},
    };
    TfrmMain &window = Start({QPath("trip")});
    Click(window.pg1NextBtn);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.button != nullptr)
            Click(window.findChild<QAbstractButton *>(row.button));
        EXPECT_EQ(Listed(), row.listed);
    }
    Project().SetModified(false); // the window closes without a question
}

} // namespace
} // namespace mainwindow_test
