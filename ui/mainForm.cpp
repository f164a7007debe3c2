#include "ui/mainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "components/VrkFXImage.h"
#include "components/VrkUserInformation.h"
#include "engine/decode_ahead.h"
#include "engine/image_loader.h"
#include "engine/options.h"
#include "engine/picture_decoder.h"
#include "engine/picture_library.h"
#include "engine/picture_record.h"
#include "engine/project_data.h"
#include "engine/string_utils.h"
#include "platform/widgets/alt_key_filter.h"
#include "platform/widgets/application.h"
#include "platform/widgets/click_stamp.h"
#include "platform/widgets/desktop_opener.h"
#include "platform/widgets/message_dialogs.h"
#include "platform/widgets/project_file_dialogs.h"
#include "platform/widgets/shell_namespace.h"
#include "ui/aboutForm.h"
#include "ui/albumRun.h"
#include "ui/mainFormImpl.h"
#include "ui/optionsForm.h"
#include "ui/picturePreview.h"

namespace {

enum Page { FolderPage, PicturesPage, TextPage, OutputPage, ResultPage };

QString Q(const std::string &text) { return QString::fromStdString(text); }

std::string S(const QString &text) { return text.toStdString(); }

int Tag(QObject *sender) { return sender != nullptr ? sender->property("Tag").toInt() : 0; }

// Paths from the command line may be relative to the folder the program was started in.
std::string AbsolutePath(const QString &argument)
{
    return S(QDir::cleanPath(QFileInfo(argument).absoluteFilePath()));
}

// Whether the name of a picture file marks a format the library can read.
bool ReadableByName(const std::string &path)
{
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format);
}

void SetUpView(TVrkFXImage *view, TVrkFXImageStretch stretch)
{
    view->SetStretch(stretch);
    view->SetPosition(fxCentered);
    view->Picture();
}

// The first caption tag of the picture, visiting its metadata models in the library's order.
std::string QuickCaption(FIBITMAP *picture)
{
    for (int model = FirstMetadataModel(picture, 0); model < 10;
         model = FirstMetadataModel(picture, model + 1)) {
        for (const PictureLibrary::CaptionTag &caption : PictureLibrary::kCaptionTags) {
            if (caption.model != model)
                continue;
            if (std::optional<std::string> text =
                    PictureLibrary::ReadCaptionTag(picture, caption.model, caption.key))
                return *text;
        }
    }
    return {};
}

// The caption autodetection would choose: the first non-empty of the three metadata captions.
const std::string &AutodetectedCaption(const PictureRecord &picture)
{
    for (MetadataType type : {mdComment, mdExif, mdIptc}) {
        if (!picture.captions[type].empty())
            return picture.captions[type];
    }
    return picture.captions[mdNone];
}

// Appends each history folder to the recent-folders box.
class SetupInputHistory : public InputHistoryFunctor {
public:
    explicit SetupInputHistory(TfrmMain &form) : form(form) {}
    void operator()(const std::string &folder) override { form.PicFolderBox->addItem(Q(folder)); }

private:
    TfrmMain &form;
};

// Merges every entry whose name marks a readable picture into the project.
class AddPictureToProject {
public:
    explicit AddPictureToProject(ProjectData &project) : project(project) {}
    void operator()(const std::string &folder, const FolderEntry &entry) const
    {
        const std::string path = folder + entry.name;
        if (ReadableByName(path))
            project.FindOrAddPicture(path);
    }

private:
    ProjectData &project;
};

// Appends the name of every subfolder to the style box.
class AddStyleName {
public:
    explicit AddStyleName(QComboBox &box) : box(box) {}
    void operator()(const std::string &, const FolderEntry &entry) const
    {
        if (entry.directory)
            box.addItem(Q(entry.name));
    }

private:
    QComboBox &box;
};

} // namespace

FIBITMAP *LoadPreviewBitmap(const std::string &path, TVrkFXImage *view, QWidget *, bool release)
{
    const PreviewFit fit(*view);
    unsigned fullWidth = 0, fullHeight = 0;
    FIBITMAP *picture = LoadPreviewFile(path.c_str(), static_cast<unsigned>(fit.box.width()),
                                        static_cast<unsigned>(fit.box.height()), fullWidth, fullHeight);
    ShowPreviewImage(*view, PreviewImage(picture, fullWidth, fullHeight, fit));
    if (release && picture != nullptr) {
        FreeImage_Unload(picture);
        return nullptr;
    }
    return picture;
}

void EnableChildControls(QWidget *container, bool enable)
{
    for (QWidget *control : container->findChildren<QWidget *>()) {
        const QString name = control->objectName();
        if (name != QLatin1String("GoBtn") && name != QLatin1String("ProgressLabel"))
            control->setEnabled(enable);
    }
}

TfrmMain::TfrmMain(const QStringList &parameters, QWidget *owner)
    : QMainWindow(owner),
      impl(boost::make_shared<TfrmMainImpl>()),
      run(std::make_unique<AlbumRun>(*impl, *this, LoadImageFile, &DecodeAhead::Shared())),
      preview(std::make_unique<PicturePreview>(PictureDecoder::DefaultDecoderPath()))
{
    setupUi(this);
    // In this window and the dialogs it opens, Alt with a letter types into no box.
    qApp->installEventFilter(new AltKeyFilter(this));
    if (const QScreen *display = screen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), display->availableGeometry()));
    UserInfo = new TVrkUserInformation(this);
    SaveDlg = ProjectFileDialogs::CreateSaveDialog(this);
    OpenDlg = ProjectFileDialogs::CreateOpenDialog(this);
    ConnectHandlers();

    Options &options = *GetOptions();
    options.Load(S(UserInfo->AppDataDir()), S(UserInfo->CommonAppDataDir()));
    const std::string pictures = S(UserInfo->MyPictures());
    if (options.GetOutputRoot().empty())
        options.SetOutputRoot(AddTrailingBackslash(pictures) + "Galvizer Output/");

    ProjectData &project = impl->project;
    bool loaded = false;
    const QString argument = parameters.value(0);
    if (!argument.isEmpty()) {
        if (PathExtension(S(argument)) == "gproj") {
            const std::string file = AbsolutePath(argument);
            loaded = project.LoadProject(file);
            if (!loaded)
                unreadableProject = file; // said once the window shows
        } else {
            project.CreateProject(AbsolutePath(argument));
        }
    } else if (options.GetUseLast() && !options.GetLastFolder().empty()) {
        project.CreateProject(options.GetLastFolder());
    } else {
        if (options.GetStartupFolder().empty())
            options.SetStartupFolder(pictures.empty() ? "/" : pictures);
        project.CreateProject(options.GetStartupFolder());
    }
    if (!loaded)
        ApplyDefaultSizes();
}

TfrmMain::~TfrmMain() { disconnect(focusWatch); }

TfrmMainImpl &TfrmMain::Impl() const { return *impl; }

bool TfrmMain::PreviewPending() const { return preview->Pending(); }

void TfrmMain::ConnectHandlers()
{
    connect(pgController, &QStackedWidget::currentChanged, this, &TfrmMain::PageChanged);
    for (QPushButton *next : {pg1NextBtn, pg3NextBtn, pg2NextBtn})
        connect(next, &QPushButton::clicked, this, &TfrmMain::pg1NextBtnClick);
    for (QPushButton *prev : {pg3PrevBtn, pg2PrevBtn, pg4PrevBtn, Button1})
        connect(prev, &QPushButton::clicked, this, &TfrmMain::pg3PrevBtnClick);

    connect(New1, &QAction::triggered, this, &TfrmMain::New1Click);
    connect(NewWebBtn, &QPushButton::clicked, this, &TfrmMain::New1Click);
    connect(Load1, &QAction::triggered, this, &TfrmMain::Load1Click);
    connect(Save1, &QAction::triggered, this, &TfrmMain::Save1Click);
    connect(SaveAs1, &QAction::triggered, this, &TfrmMain::SaveAs1Click);
    connect(Exit1, &QAction::triggered, this, &TfrmMain::ExitBtnClick);
    connect(ExitBtn, &QPushButton::clicked, this, &TfrmMain::ExitBtnClick);
    connect(Options1, &QAction::triggered, this, &TfrmMain::Options1Click);
    connect(About1, &QAction::triggered, this, &TfrmMain::About1Click);
    goClick = new ClickStamp(GoBtn);
    connect(GoBtn, &QPushButton::clicked, this, &TfrmMain::GoBtnClick);
    connect(ViewBtn, &QPushButton::clicked, this, &TfrmMain::ViewBtnClick);

    connect(PicFolderBox, &QComboBox::activated, this, &TfrmMain::PicFolderBoxChange);
    tvPicFolder->SetOnEnumFolder(
        [this](const TNamespace &item, bool &allowAsChild) { tvPicFolderEnumFolder(item, allowAsChild); });
    treeChange =
        connect(tvPicFolder, &TVirtualExplorerTreeview::OnChange, this, &TfrmMain::tvPicFolderChange);
    connect(tvPicFolder, &TVirtualExplorerTreeview::OnClick, this, &TfrmMain::tvPicFolderClick);
    // Whatever changes the selection (a click, a key, a browse), the quick preview follows it.
    connect(tvPicFolder, &TVirtualExplorerTreeview::OnChange, this, &TfrmMain::PreviewTreeSelection);

    SetUpView(imQuickPreview, fxShrinkOnly);
    SetUpView(imgPreview, fxShrinkOnly);
    SetUpView(imgStylePreview, fxShrinkStretch);

    pictureList->SetStyle(TVrkCheckListBox::TListBoxStyle::lbOwnerDrawFixed);
    pictureList->SetItemHeight(16);
    pictureList->SetDragMode(TVrkCheckListBox::TDragMode::dmAutomatic);
    pictureList->OnClick = [this] { pictureListClick(); };
    pictureList->OnClickCheck = [this] { pictureListClickCheck(); };
    pictureList->OnDrawItem = [this](int index, QPainter &canvas, const QRect &rect, QStyle::State state) {
        pictureListDrawItem(index, canvas, rect, state);
    };
    pictureList->OnDragOver = [this](QObject *source, const QPoint &pos, bool &accept) {
        pictureListDragOver(source, pos, accept);
    };
    pictureList->OnDragDrop = [this](QObject *source, const QPoint &pos) {
        pictureListDragDrop(source, pos);
    };
    SortAscending->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    SortDescending->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    CheckAllBtn->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    CheckNoneBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QToolButton *sort : {SortAscending, SortDescending})
        connect(sort, &QToolButton::clicked, this, [this, sort] { SortAscendingClick(sort); });
    for (QToolButton *check : {CheckAllBtn, CheckNoneBtn})
        connect(check, &QToolButton::clicked, this, [this, check] { CheckAllBtnClick(check); });
    for (QPushButton *captions : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5})
        connect(captions, &QPushButton::clicked, this, [this, captions] { BitBtn5Click(captions); });
    connect(DescTypeBox, &QComboBox::activated, this, &TfrmMain::DescTypeBoxChange);
    connect(meDescription, &QPlainTextEdit::textChanged, this, &TfrmMain::meDescriptionChange);

    for (QWidget *box : std::initializer_list<QWidget *>{titleBox, headingBox, descBox, OutputFolderBox})
        box->installEventFilter(this);
    focusWatch = connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget *, QWidget *now) { FocusChanged(now); });
    for (QComboBox *sizes : {stdThumbSizes, stdFullSizes})
        connect(sizes, &QComboBox::activated, this, [this, sizes] { stdSizesChange(sizes); });
    for (TRxSpinEdit *spin : {maxThumbWidth, thumbQuality, maxFullWidth, fullQuality})
        connect(spin, &QSpinBox::valueChanged, this, &TfrmMain::sizeSpinsChange);
    connect(styleSheetBox, &QComboBox::activated, this, &TfrmMain::styleSheetBoxChange);
}

// ---- Frame, navigation and menu ----

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    FormShow();
    if (pgController->currentIndex() == FolderPage) {
        TabSheet1Show();
        // Also when the tree could not show the project's folder: the keys work there at once.
        FocusFirstControl();
    }
}

void TfrmMain::PageChanged(int index)
{
    switch (index) {
    case FolderPage:
        TabSheet1Show();
        break;
    case PicturesPage:
        TabSheet2Enter();
        break;
    case TextPage:
        TabSheet5Enter();
        break;
    case OutputPage:
        OutputOptionsTabEnter();
        break;
    default:
        break;
    }
    FocusFirstControl();
}

void TfrmMain::FocusFirstControl()
{
    QWidget *const first[] = {tvPicFolder, pictureList, titleBox, OutputFolderBox, ViewBtn};
    const int page = pgController->currentIndex();
    if (page < 0 || page >= static_cast<int>(std::size(first)) || !first[page]->isEnabled())
        return;
    // Whatever has the focus now got it from the page change, not from the user: moving it on
    // is no leaving of a box.
    MoveFocusQuietly(first[page]);
}

bool TfrmMain::IsEditBox(const QObject *control) const
{
    return control != nullptr
           && (control == titleBox || control == headingBox || control == descBox
               || control == OutputFolderBox);
}

void TfrmMain::MoveFocusQuietly(QWidget *to)
{
    boxInMenu = nullptr;
    QWidget *box = focusWidget();
    const bool quiet = IsEditBox(box);
    if (quiet)
        box->removeEventFilter(this);
    if (to != nullptr)
        to->setFocus(Qt::OtherFocusReason);
    else if (quiet)
        box->clearFocus();
    if (quiet)
        box->installEventFilter(this);
}

void TfrmMain::pg1NextBtnClick()
{
    if (pgController->currentIndex() < pgController->count() - 1)
        pgController->setCurrentIndex(pgController->currentIndex() + 1);
}

void TfrmMain::pg3PrevBtnClick()
{
    if (pgController->currentIndex() > 0)
        pgController->setCurrentIndex(pgController->currentIndex() - 1);
}

void TfrmMain::ShowFirstPage()
{
    // The project was replaced: a box of the old one that loses the focus with its page must not
    // hand its text to the new project.
    MoveFocusQuietly(nullptr);
    if (pgController->currentIndex() == FolderPage) {
        TabSheet1Show();
        FocusFirstControl();
    } else {
        pgController->setCurrentIndex(FolderPage);
    }
}

bool TfrmMain::AskToSaveProject()
{
    if (!impl->project.IsModified())
        return true;
    switch (MessageDialogs::AskYesNoCancel(
        this, QStringLiteral("Would you like to save your current project first?"))) {
    case MessageDialogs::Answer::Cancel:
        return false;
    case MessageDialogs::Answer::Yes:
        switch (SaveProjectFile()) {
        case SaveResult::Saved:
            return true;
        case SaveResult::Cancelled: // the user said to keep the project: going on would lose it
        case SaveResult::Failed:
            return false;
        }
        return false;
    case MessageDialogs::Answer::No:
        return true;
    }
    return true;
}

void TfrmMain::ApplyDefaultSizes()
{
    const Options &options = *GetOptions();
    impl->project.SetSizes(options.GetThumbnailMax(), options.GetThumbnailQuality(),
                           options.GetFullscreenMax(), options.GetFullscreenQuality());
}

void TfrmMain::New1Click()
{
    TakeOverFocusedEdit();
    if (!AskToSaveProject())
        return;
    pictureList->Clear();
    run->DropDecodedAhead();
    impl->project.CreateProject(GetOptions()->GetStartupFolder());
    ApplyDefaultSizes();
    impl->outputEdited = false;
    impl->folderChanged = true;
    preview->Clear(imgPreview);
    styleSheetBox->setCurrentIndex(-1);
    styleSheetBoxChange();
    ShowFirstPage();
}

void TfrmMain::Load1Click()
{
    TakeOverFocusedEdit();
    if (!AskToSaveProject())
        return;
    const QString file = ProjectFileDialogs::Execute(*OpenDlg);
    if (file.isEmpty())
        return;
    run->DropDecodedAhead();
    if (!impl->project.LoadProject(S(file))) {
        ReportUnreadableProject(S(file));
        return;
    }
    pictureList->Clear();
    impl->outputEdited = false;
    impl->folderChanged = true;
    ShowFirstPage();
}

void TfrmMain::Save1Click() { SaveProjectFile(); }

void TfrmMain::SaveAs1Click() { SaveProjectFileAs(); }

TfrmMain::SaveResult TfrmMain::SaveProjectFile()
{
    TakeOverFocusedEdit();
    const std::string file = impl->project.GetProjectFile();
    return file.empty() ? SaveProjectFileAs() : WriteProject(file);
}

TfrmMain::SaveResult TfrmMain::SaveProjectFileAs()
{
    TakeOverFocusedEdit();
    const QString file = ProjectFileDialogs::Execute(*SaveDlg);
    return file.isEmpty() ? SaveResult::Cancelled : WriteProject(S(file));
}

TfrmMain::SaveResult TfrmMain::WriteProject(const std::string &file)
{
    errno = 0;
    try {
        impl->project.SaveProjectAs(file);
        return SaveResult::Saved;
    } catch (int) {
        // The project keeps its file and stays modified.
        const int error = errno;
        const std::string why = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
        MessageDialogs::Information(this, Q("The project could not be saved to " + file + why + "."));
        return SaveResult::Failed;
    }
}

void TfrmMain::Options1Click()
{
    TfrmOptions options(this);
    if (!options.Execute())
        return;
    PicFolderBox->clear();
    FillFolderHistory();
}

void TfrmMain::About1Click() { TfrmAbout(this).Execute(); }

void TfrmMain::ExitBtnClick()
{
    exitChosen = true;
    close();
}

// ---- Page 1: the picture folder ----

void TfrmMain::FillFolderHistory()
{
    SetupInputHistory history(*this);
    GetOptions()->ForEachHistoryEntry(history);
}

void TfrmMain::FormShow()
{
    if (firstShowDone)
        return;
    firstShowDone = true;
    FillFolderHistory();
    FillStyleList();
    pgController->setCurrentIndex(FolderPage);
    if (!unreadableProject.empty())
        QTimer::singleShot(0, this,
                           [this] { ReportUnreadableProject(std::exchange(unreadableProject, {})); });
}

void TfrmMain::ReportUnreadableProject(const std::string &file)
{
    // The open project stays as it was; only the user can tell a damaged file from the wrong one.
    MessageDialogs::Information(
        this, Q("The project file " + file + " could not be read: it is damaged or not a Galvizer project."));
}

void TfrmMain::TabSheet1Show()
{
    PicFolderBox->setCurrentIndex(-1);
    preview->Clear(imQuickPreview);
    if (!tvPicFolder->Active())
        tvPicFolder->SetActive(true);
    // Showing the project's own folder is no change of folder. When it cannot be shown (gone,
    // not mounted) the tree keeps what it had selected, which is no choice of the user's.
    disconnect(treeChange);
    treeFolderCounts = tvPicFolder->BrowseTo(Q(impl->project.GetInputFolder(false)), true, true, true, true);
    treeChange =
        connect(tvPicFolder, &TVirtualExplorerTreeview::OnChange, this, &TfrmMain::tvPicFolderChange);
}

void TfrmMain::PicFolderBoxChange()
{
    // The folder shown may be selected already: no change of selection then, but the user's choice.
    if (tvPicFolder->BrowseTo(PicFolderBox->currentText(), true, true, true, true))
        treeFolderCounts = true;
    GetOptions()->AddToHistory(S(PicFolderBox->currentText()));
    impl->folderChanged = true;
}

void TfrmMain::tvPicFolderEnumFolder(const TNamespace &item, bool &allowAsChild)
{
    allowAsChild = item.Folder() || ReadableByName(S(item.NameParseAddress()));
}

// Looking at a folder is no choice of it yet: page 2 decides, when it scans, whether the
// project's pictures give way.
void TfrmMain::tvPicFolderChange()
{
    impl->folderChanged = true;
    treeFolderCounts = true;
}

void TfrmMain::tvPicFolderClick()
{
    if (tvPicFolder->GetSelectedFiles().isEmpty()) {
        PreviewTreeSelection();
        impl->folderChanged = true;
        return;
    }
    const QModelIndex selected = tvPicFolder->GetFirstSelected();
    TNamespace item;
    if (!tvPicFolder->ValidateNamespace(selected, item))
        return;
    if (item.Folder() || item.Directory()) {
        // A click on the folder shown is a choice of it, also when it was selected already (the
        // project's own folder could not be shown): no change of selection says so then.
        if (tvPicFolder->GetClickedNode() == selected) {
            treeFolderCounts = true;
            impl->folderChanged = true;
        }
        return;
    }
    // A click on the picture already selected previews it afresh.
    PreviewTreeSelection();
    impl->folderChanged = true;
}

void TfrmMain::PreviewTreeSelection()
{
    TNamespace item;
    if (!tvPicFolder->ValidateNamespace(tvPicFolder->GetFirstSelected(), item) || !item.FileSystem()
        || item.Folder() || item.Directory()) {
        preview->Clear(imQuickPreview);
        QuickPicDesc->setText(QString());
        return;
    }
    QuickPicDesc->setText(QString());
    preview->Show(imQuickPreview, S(item.NameParseAddress()),
                  [this](FIBITMAP *picture) { QuickPicDesc->setText(Q(QuickCaption(picture))); });
}

// ---- Page 2: the pictures ----

PictureRecordPtr TfrmMain::SelectedPicture() const
{
    const int selected = pictureList->ItemIndex();
    if (selected < 0 || static_cast<unsigned>(selected) >= impl->project.GetPictureCount())
        return {};
    return impl->project.GetPicture(static_cast<unsigned>(selected));
}

void TfrmMain::ShowNoPicture()
{
    preview->Clear(imgPreview);
    DescTypeBox->setCurrentIndex(-1);
    const QSignalBlocker quiet(meDescription); // emptying the caption is no edit of it
    meDescription->clear();
    SetCaptionControlsEnabled(false);
}

void TfrmMain::SetCaptionControlsEnabled(bool enable)
{
    DescTypeLabel->setEnabled(enable);
    DescTypeBox->setEnabled(enable);
    meDescription->setEnabled(enable);
}

void TfrmMain::RebuildPictureList()
{
    pictureList->BeginUpdate();
    pictureList->Clear();
    int index = 0;
    for (auto picture = impl->project.PicturesBegin(); picture != impl->project.PicturesEnd();
         ++picture, ++index) {
        pictureList->Add(QString());
        pictureList->SetChecked(index, (*picture)->IsSelected());
    }
    pictureList->EndUpdate();
}

void TfrmMain::TabSheet2Enter()
{
    if (!impl->folderChanged)
        return;
    // The list is rebuilt without a selection: no picture's details stay on show.
    ShowNoPicture();

    // Without a folder of the user's in the tree (the project's folder could not be shown) the
    // project's folder is scanned again, but it goes into no history: its pictures stay, those
    // no longer there shown as missing. A project without a folder takes the tree's.
    std::string folder = impl->project.GetInputFolder(false);
    TNamespace item;
    if (treeFolderCounts || folder.empty()) {
        const QModelIndex node = tvPicFolder->GetFirstSelected();
        if (tvPicFolder->ValidateNamespace(node, item) && !item.Folder())
            tvPicFolder->ValidateNamespace(node.parent(), item);
    }
    const QString chosen = item.NameParseAddress();
    if (!chosen.isEmpty()) {
        folder = S(chosen);
        if (GetOptions()->AddToHistory(folder))
            PicFolderBox->addItem(chosen);
        // Only another folder starts the pictures afresh: a look elsewhere and back to the
        // project's folder keeps their ticks, order and captions.
        const std::string before = impl->project.GetInputFolder(true);
        impl->project.SetInputFolder(folder);
        if (impl->project.GetInputFolder(true) != before) {
            run->DropDecodedAhead();
            impl->project.ClearPictures();
            // Another album: its output folder is proposed afresh, as for a new project.
            impl->project.SetOutputFolder(std::string());
            impl->outputEdited = false;
        }
    }

    ForEachFileInFolder(folder, AddPictureToProject(impl->project));
    RebuildPictureList();
    impl->folderChanged = false;
}

void TfrmMain::pictureListDrawItem(int index, QPainter &canvas, const QRect &rect, QStyle::State)
{
    if (index < 0 || static_cast<unsigned>(index) >= impl->project.GetPictureCount())
        return;
    const PictureRecordPtr picture = impl->project.GetPicture(static_cast<unsigned>(index));
    const QFont font = canvas.font();
    const QPen pen = canvas.pen();
    if (!picture->present) {
        canvas.setPen(QColor(Qt::red));
    } else if (!picture->known) {
        QFont bold = font;
        bold.setBold(true);
        bold.setItalic(false);
        bold.setUnderline(false);
        bold.setStrikeOut(false);
        canvas.setFont(bold);
    }
    canvas.fillRect(rect, canvas.brush());
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    Q(PathFileName(picture->sourcePath)));
    canvas.setFont(font);
    canvas.setPen(pen);
}

void TfrmMain::pictureListClick()
{
    const PictureRecordPtr picture = SelectedPicture();
    if (!picture) {
        ShowNoPicture();
        return;
    }
    SetCaptionControlsEnabled(true);
    // Autodetection has no item of its own: the box shows none.
    DescTypeBox->setCurrentIndex(picture->captionType <= mdCustom ? picture->captionType : -1);
    DescTypeBoxChange();
    preview->Show(imgPreview, picture->sourcePath, [this, picture](FIBITMAP *decoded) {
        ReadMetadataCaptions(decoded, *picture);
        // A caption taken from the metadata is shown as it has now been read; the user's own text
        // (which typing meanwhile made it) stays as it is.
        if (SelectedPicture() == picture && picture->captionType != mdCustom)
            DescTypeBoxChange();
    });
}

void TfrmMain::DescTypeBoxChange()
{
    const PictureRecordPtr picture = SelectedPicture();
    if (!picture)
        return;
    const QSignalBlocker quiet(meDescription);
    const int type = DescTypeBox->currentIndex();
    if (type < mdNone || type > mdCustom) {
        meDescription->setPlainText(Q(AutodetectedCaption(*picture)));
        return;
    }
    meDescription->setPlainText(Q(picture->captions[type]));
    // Showing a picture's own type again is no change of it.
    if (picture->captionType != type) {
        picture->captionType = static_cast<MetadataType>(type);
        impl->project.SetModified(true);
    }
}

void TfrmMain::meDescriptionChange()
{
    const PictureRecordPtr picture = SelectedPicture();
    if (!picture)
        return;
    DescTypeBox->setCurrentIndex(mdCustom);
    picture->captions[mdCustom] = S(meDescription->toPlainText());
    picture->captionType = mdCustom;
    impl->project.SetModified(true);
}

void TfrmMain::pictureListClickCheck()
{
    const int selected = pictureList->ItemIndex();
    const PictureRecordPtr picture = SelectedPicture();
    if (!picture)
        return;
    picture->included = pictureList->Checked(selected);
    pictureList->SetChecked(selected, picture->IsSelected());
    impl->project.SetModified(true);
}

void TfrmMain::CheckAllBtnClick(QObject *sender)
{
    const bool value = Tag(sender) == 0;
    const int count = pictureList->Count();
    bool changed = false;
    for (int index = 0; index < count; ++index) {
        changed = changed || impl->project.GetPicture(static_cast<unsigned>(index))->included != value;
        impl->project.SetPictureIncluded(static_cast<unsigned>(index), value);
        pictureList->SetChecked(index, value);
    }
    if (changed)
        impl->project.SetModified(true);
}

void TfrmMain::BitBtn5Click(QObject *sender)
{
    const auto type = static_cast<MetadataType>(std::clamp(Tag(sender), 0, static_cast<int>(mdCustom)));
    bool changed = false;
    for (auto picture = impl->project.PicturesBegin(); picture != impl->project.PicturesEnd(); ++picture) {
        changed = changed || (*picture)->captionType != type;
        (*picture)->captionType = type;
    }
    if (changed)
        impl->project.SetModified(true);
    if (SelectedPicture()) {
        DescTypeBox->setCurrentIndex(type);
        DescTypeBoxChange();
    }
}

void TfrmMain::SortAscendingClick(QObject *sender)
{
    const PictureRecordPtr selected = SelectedPicture();
    const std::string path = selected ? selected->sourcePath : std::string();
    impl->project.SortPictures(Tag(sender) != 0);
    int index = 0;
    int found = -1;
    for (auto picture = impl->project.PicturesBegin(); picture != impl->project.PicturesEnd();
         ++picture, ++index) {
        pictureList->SetChecked(index, (*picture)->IsSelected());
        if (found < 0 && !path.empty() && (*picture)->sourcePath == path)
            found = index;
    }
    pictureList->viewport()->update();
    if (found >= 0)
        pictureList->SetItemIndex(found);
}

void TfrmMain::pictureListDragOver(QObject *source, const QPoint &, bool &accept)
{
    accept = source == pictureList;
}

void TfrmMain::pictureListDragDrop(QObject *, const QPoint &pos)
{
    const int from = pictureList->ItemIndex();
    if (from < 0)
        return;
    int to = pictureList->ItemAtPos(pos, true);
    if (to < 0)
        to = pictureList->Count() - 1;
    impl->project.MovePicture(static_cast<unsigned>(from), static_cast<unsigned>(to));
    pictureList->Move(from, to);
    pictureList->SetItemIndex(to);
}

// ---- Page 3: the album texts ----

void TfrmMain::TabSheet5Enter()
{
    titleBox->setText(Q(impl->project.GetTitle()));
    headingBox->setText(Q(impl->project.GetHeading()));
    descBox->setPlainText(Q(impl->project.GetDescription()));
}

void TfrmMain::titleBoxExit() { impl->project.SetTitle(S(titleBox->text())); }

void TfrmMain::headingBoxExit() { impl->project.SetHeading(S(headingBox->text())); }

void TfrmMain::descBoxExit() { impl->project.SetDescription(S(descBox->toPlainText())); }

void TfrmMain::BoxExit(QObject *box)
{
    if (box == titleBox)
        titleBoxExit();
    else if (box == headingBox)
        headingBoxExit();
    else if (box == descBox)
        descBoxExit();
    else if (box == OutputFolderBox)
        OutputFolderBoxChange();
}

void TfrmMain::TakeOverFocusedEdit()
{
    // A text box whose text the project holds already has nothing to take over: it would only
    // mark the project modified, and New right after a Save would ask to save again.
    const ProjectData &project = impl->project;
    QWidget *box = boxInMenu != nullptr ? boxInMenu : focusWidget();
    if ((box == titleBox && S(titleBox->text()) == project.GetTitle())
        || (box == headingBox && S(headingBox->text()) == project.GetHeading())
        || (box == descBox && S(descBox->toPlainText()) == project.GetDescription()))
        return;
    BoxExit(box);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == boxInMenu)
        boxInMenu = nullptr;
    if (event->type() == QEvent::FocusOut) {
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MenuBarFocusReason: // Alt+F: the menu bar takes the keys, and gives them back
        case Qt::PopupFocusReason:   // a menu opened by the mouse, or a context menu
            boxInMenu = static_cast<QWidget *>(watched);
            break;
        case Qt::ActiveWindowFocusReason: // another window taking over is no leaving either
            break;
        default:
            boxInMenu = nullptr;
            BoxExit(watched);
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::FocusChanged(QWidget *now)
{
    // The menu closed and the focus went on elsewhere in the window: the box is left now.
    if (boxInMenu != nullptr && now != nullptr && now != boxInMenu && now != menuBar()
        && now->window() == this)
        BoxExit(std::exchange(boxInMenu, nullptr));
}

// ---- Page 4: the output ----

std::string TfrmMain::StylesFolder() const { return ProgramFolder() + "styles"; }

void TfrmMain::FillStyleList()
{
    ForEachFileInFolder(StylesFolder(), AddStyleName(*styleSheetBox));
    styleSheetBox->setCurrentIndex(-1);
}

std::string TfrmMain::OutputProposal() const
{
    const ProjectData &project = impl->project;
    const Options &options = *GetOptions();
    return options.GetKeepInSource() ? project.GetInputFolder(true) + "Galvizer"
                                     : options.GetOutputRoot() + PathFileName(project.GetInputFolder(false));
}

void TfrmMain::OutputOptionsTabEnter()
{
    const ProjectData &project = impl->project;
    // A project that has an output folder writes there again; otherwise one is proposed, unless
    // the user has typed one. Text set here runs no exit handler: showing it is no edit.
    if (const std::string own = project.GetOutputFolder(false); !own.empty())
        OutputFolderBox->setText(Q(own));
    else if (!impl->outputEdited || OutputFolderBox->text().isEmpty())
        OutputFolderBox->setText(Q(OutputProposal()));

    {
        // Showing the project's sizes is no change of them.
        const QSignalBlocker quiet[] = {QSignalBlocker(maxThumbWidth), QSignalBlocker(maxFullWidth),
                                        QSignalBlocker(thumbQuality), QSignalBlocker(fullQuality)};
        maxThumbWidth->SetUnsignedValue(project.GetTnMax());
        maxFullWidth->SetUnsignedValue(project.GetFullMax());
        thumbQuality->SetUnsignedValue(project.GetTnQuality());
        fullQuality->SetUnsignedValue(project.GetFullQuality());
    }
    const auto selectSize = [](QComboBox *sizes, unsigned size) {
        const int found =
            sizes->findText(QStringLiteral("%1 x %1").arg(size), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found >= 0)
            sizes->setCurrentIndex(found);
    };
    selectSize(stdThumbSizes, project.GetTnMax());
    selectSize(stdFullSizes, project.GetFullMax());

    const int style =
        styleSheetBox->findText(Q(project.GetStyle()), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (style >= 0) {
        styleSheetBox->setCurrentIndex(style);
        styleSheetBoxChange();
    }

    outputProgress->setValue(0);
    ProgressLabel->setText(QString());
}

void TfrmMain::OutputFolderBoxChange()
{
    impl->outputEdited = true;
    // A name under the home folder ("~/...", or relative) shows in full: that is where Go writes.
    const QString folder = OutputFolderBox->Folder();
    if (folder != OutputFolderBox->text())
        OutputFolderBox->setText(folder);
    // The proposal becomes the project's folder, but the user changed nothing: a project
    // without a folder of its own stays as it was.
    ProjectData &project = impl->project;
    const bool proposed = project.GetOutputFolder(false).empty() && S(folder) == OutputProposal();
    const bool modified = project.IsModified();
    project.SetOutputFolder(S(folder)); // a change only when it differs
    if (proposed)
        project.SetModified(modified);
}

void TfrmMain::sizeSpinsChange()
{
    ProjectData &project = impl->project;
    project.SetSizes(
        static_cast<unsigned>(maxThumbWidth->value()), static_cast<unsigned>(thumbQuality->value()),
        static_cast<unsigned>(maxFullWidth->value()), static_cast<unsigned>(fullQuality->value()));
    project.SetModified(true);
}

void TfrmMain::stdSizesChange(QObject *sender)
{
    auto *sizes = qobject_cast<QComboBox *>(sender);
    if (sizes == nullptr || sizes->currentIndex() < 0)
        return;
    const QString text = sizes->currentText();
    bool ok = false;
    const int number = text.left(text.lastIndexOf(QLatin1Char('x'))).trimmed().toInt(&ok);
    if (!ok)
        return;
    (sizes == stdThumbSizes ? maxThumbWidth : maxFullWidth)->setValue(number);
}

void TfrmMain::styleSheetBoxChange()
{
    const std::string style =
        styleSheetBox->currentIndex() < 0 ? std::string() : S(styleSheetBox->currentText());
    // Showing the project's own style again (page 4, New's empty style) is no change of it.
    if (style != impl->project.GetStyle())
        impl->project.SetStyle(style);
    // The box lists only folder names of the styles folder, so the path stays inside it; a
    // project's own style name reaches here only when it equals one of them.
    LoadPreviewBitmap(StylesFolder() + "/" + style + "/preview.jpg", imgStylePreview, this, true);
}

// ---- The run ----

void TfrmMain::GoBtnClick()
{
    const std::optional<std::uint64_t> press = goClick->Take();
    TakeOverFocusedEdit();
    run->GoBtnClick(press);
}

void TfrmMain::ViewBtnClick() { run->ViewBtnClick(); }

void TfrmMain::closeEvent(QCloseEvent *event)
{
    const bool exiting = std::exchange(exitChosen, false);
    // The window is closing already, once the run's last pictures are saved: the answer given
    // for that close stands, and an Exit meanwhile still saves the settings as it goes.
    if (closeWaiting) {
        exitWaiting = exitWaiting || exiting;
        event->ignore();
        return;
    }
    const bool answered = std::exchange(projectAnswered, false);
    TakeOverFocusedEdit();
    // Asked while a run goes on: Cancel leaves it going as if nothing had happened.
    if (!answered && !AskToSaveProject()) {
        event->ignore();
        return;
    }
    if (!run->CloseQuery([this] {
            closeWaiting = false;
            exitChosen = std::exchange(exitWaiting, false);
            projectAnswered = true;
            close();
        })) {
        closeWaiting = true;
        exitWaiting = exiting;
        event->ignore();
        return;
    }
    if (exiting) {
        // Settings that cannot be written leave the window open: the failure is shown as it leaves.
        event->ignore();
        GetOptions()->Save();
        event->accept();
    }
    QMainWindow::closeEvent(event);
}

// ---- What the album run needs of the window ----

std::string TfrmMain::OutputFolderText() const { return S(OutputFolderBox->Folder()); }

int TfrmMain::MaxThumbWidth() const { return maxThumbWidth->value(); }

int TfrmMain::MaxFullWidth() const { return maxFullWidth->value(); }

int TfrmMain::ThumbQuality() const { return thumbQuality->value(); }

int TfrmMain::FullQuality() const { return fullQuality->value(); }

int TfrmMain::PictureListCount() const { return pictureList->Count(); }

void TfrmMain::ClearLog() { LogView->clear(); }

void TfrmMain::AppendLog(const std::string &line) { LogView->appendPlainText(Q(line)); }

void TfrmMain::SetProgress(int position, int maximum)
{
    outputProgress->setMaximum(maximum);
    outputProgress->setValue(position);
}

void TfrmMain::StepProgress()
{
    outputProgress->setValue(std::min(outputProgress->value() + 1, outputProgress->maximum()));
}

int TfrmMain::ProgressPosition() const { return outputProgress->value(); }

int TfrmMain::ProgressMaximum() const { return outputProgress->maximum(); }

void TfrmMain::SetProgressCaption(const std::string &caption) { ProgressLabel->setText(Q(caption)); }

void TfrmMain::SetGoCaption(const std::string &caption) { GoBtn->setText(Q(caption)); }

void TfrmMain::SetBusyAnimation(bool on) { clockAnim->SetActive(on); }

void TfrmMain::EnableOutputPage(bool enable) { EnableChildControls(OutputOptionsTab, enable); }

void TfrmMain::EnableProjectMenus(bool enable)
{
    New1->setEnabled(enable);
    Load1->setEnabled(enable);
}

void TfrmMain::ShowInformation(const std::string &text) { MessageDialogs::Information(this, Q(text)); }

bool TfrmMain::AskYesNo(const std::string &text) { return MessageDialogs::AskYesNo(this, Q(text)); }

void TfrmMain::ProcessMessages() { TApplication::ProcessMessages(); }

int TfrmMain::DoubleClickInterval() const
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void TfrmMain::ShowNextPage() { pg1NextBtnClick(); }

void TfrmMain::OpenWithDefaultHandler(const std::string &path) { DesktopOpener::Open(Q(path)); }

std::string TfrmMain::ProgramFolder() const
{
    return AddTrailingBackslash(S(QCoreApplication::applicationDirPath()));
}
