// The program's one window: the five-page wizard, its menu, and the operations the album run
// needs of the window. User-interface thread only.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QStringList>
#include <QStyle>

#include <FreeImage.h>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

#include "engine/picture_record.h"
#include "ui/picturePreview.h"
#include "ui/runWindow.h"
#include "ui_mainForm.h"

class AlbumRun;
class ClickStamp;
class QFileDialog;
class TNamespace;
class TVrkUserInformation;
class TVrkFXImage;
struct TfrmMainImpl;

// Decodes a picture file and shows it in the view (an undecodable file clears the view). Returns
// the decoded picture, which the caller frees with FreeImage_Unload, or null when release was
// asked or the file could not be decoded. form is the window the view belongs to.
FIBITMAP *LoadPreviewBitmap(const std::string &path, TVrkFXImage *view, QWidget *form, bool release);

// Controls are the form's own members, named as in the form (pgController, pictureList, GoBtn,
// ...). Pages change only through the navigation buttons, New, Load and the run; a page's
// entry handler runs whenever it becomes the current page.
class TfrmMain : public QMainWindow, public Ui::TfrmMain, public RunWindow {
    Q_OBJECT

public:
    // parameters: the command-line arguments after the program's name; the first may name a
    // project file ("*.gproj", case counts) or a picture folder.
    explicit TfrmMain(const QStringList &parameters, QWidget *owner = nullptr);
    ~TfrmMain() override;

    // The window's private state: the open project and the run's state.
    TfrmMainImpl &Impl() const;
    // Whether the preview of page 1 or 2 still waits for its picture, which is decoded while the
    // window goes on taking events.
    bool PreviewPending() const;

    TVrkUserInformation *UserInfo;
    QFileDialog *SaveDlg;
    QFileDialog *OpenDlg;

    // Navigation and menu.
    void pg1NextBtnClick();
    void pg3PrevBtnClick();
    void New1Click();
    void Load1Click();
    void Save1Click();
    void SaveAs1Click();
    void Options1Click();
    void About1Click();
    void ExitBtnClick();

    // Page 1: the picture folder.
    void FormShow();
    void TabSheet1Show();
    void PicFolderBoxChange();
    void tvPicFolderEnumFolder(const TNamespace &item, bool &allowAsChild);
    void tvPicFolderChange();
    void tvPicFolderClick();
    // The quick preview shows the picture file selected in the tree, and nothing when the
    // selection is no picture file.
    void PreviewTreeSelection();

    // Page 2: the pictures.
    void TabSheet2Enter();
    void pictureListDrawItem(int index, QPainter &canvas, const QRect &rect, QStyle::State state);
    void pictureListClick();
    void pictureListClickCheck();
    void CheckAllBtnClick(QObject *sender);
    void DescTypeBoxChange();
    void meDescriptionChange();
    void BitBtn5Click(QObject *sender);
    void SortAscendingClick(QObject *sender);
    void pictureListDragOver(QObject *source, const QPoint &pos, bool &accept);
    void pictureListDragDrop(QObject *source, const QPoint &pos);

    // Page 3: the album texts; page 4: the output.
    void TabSheet5Enter();
    void titleBoxExit();
    void headingBoxExit();
    void descBoxExit();
    void OutputOptionsTabEnter();
    void OutputFolderBoxChange();
    void stdSizesChange(QObject *sender);
    // A size or quality spin changed (typed, stepped, or through a standard size).
    void sizeSpinsChange();
    void styleSheetBoxChange();

    // Page 4's Go/Stop and page 5's View: the album run's.
    void GoBtnClick();
    void ViewBtnClick();

    // What the album run needs of the window.
    std::string OutputFolderText() const override;
    int MaxThumbWidth() const override;
    int MaxFullWidth() const override;
    int ThumbQuality() const override;
    int FullQuality() const override;
    int PictureListCount() const override;
    void ClearLog() override;
    void AppendLog(const std::string &line) override;
    void SetProgress(int position, int maximum) override;
    void StepProgress() override;
    int ProgressPosition() const override;
    int ProgressMaximum() const override;
    void SetProgressCaption(const std::string &caption) override;
    void SetGoCaption(const std::string &caption) override;
    void SetBusyAnimation(bool on) override;
    void EnableOutputPage(bool enable) override;
    void EnableProjectMenus(bool enable) override;
    void ShowInformation(const std::string &text) override;
    bool AskYesNo(const std::string &text) override;
    void ProcessMessages() override;
    int DoubleClickInterval() const override;
    void ShowNextPage() override;
    void OpenWithDefaultHandler(const std::string &path) override;
    std::string ProgramFolder() const override;

protected:
    void showEvent(QShowEvent *event) override;
    // A modified project is asked about first; Cancel leaves a run going. Then a run is
    // stopped, and the window stays until its pictures in flight are saved (a close meanwhile
    // asks nothing); Exit saves the settings before the window closes.
    void closeEvent(QCloseEvent *event) override;
    // The exit handlers of the text boxes and the folder box run on focus-out.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class SaveResult { Saved, Cancelled, Failed };

    void ConnectHandlers();
    void PageChanged(int index);
    // After New and Load: page 1, the focus taken from any box without running its exit handler.
    void ShowFirstPage();
    // Gives the focus to the first control of the page shown: typing goes on there.
    void FocusFirstControl();
    // Moves the focus to `to` (clears it when null); the box that had it runs no exit handler.
    void MoveFocusQuietly(QWidget *to);
    bool IsEditBox(const QObject *control) const;
    // Runs the exit handler of a text or folder box (nothing for any other control).
    void BoxExit(QObject *box);
    // A box that gave the focus to a menu is left when the focus goes on to another control.
    void FocusChanged(QWidget *now);
    // A menu entry, its key or a button pressed by key leaves the focus in the box: the box's
    // edit (a text the project does not hold yet, or the folder box) is taken over as leaving it
    // would, before the project is saved, replaced or run.
    void TakeOverFocusedEdit();
    // Asks whether to save a modified project first; false when the user cancelled. A Yes saves:
    // a failed save answers false, and so does a cancelled Save As.
    bool AskToSaveProject();
    // Save: to the project's file, through the Save As dialog when it has none.
    SaveResult SaveProjectFile();
    SaveResult SaveProjectFileAs();
    // Writes the project to file; a failure is told with the file and the system's reason.
    SaveResult WriteProject(const std::string &file);
    // Tells the user that the project file could not be read (the open project stays).
    void ReportUnreadableProject(const std::string &file);
    void ApplyDefaultSizes();
    void RebuildPictureList();
    // Appends the folder history to the recent-folders box.
    void FillFolderHistory();
    void FillStyleList();
    std::string StylesFolder() const;
    PictureRecordPtr SelectedPicture() const;
    // No picture selected: the preview is cleared, the caption controls emptied and disabled.
    void ShowNoPicture();
    void SetCaptionControlsEnabled(bool enable);
    // The output folder page 4 proposes for the project's picture folder.
    std::string OutputProposal() const;

    boost::shared_ptr<TfrmMainImpl> impl;
    std::unique_ptr<AlbumRun> run;           // after impl: it works on impl and goes first
    std::unique_ptr<PicturePreview> preview; // goes before the run and the views it shows in
    // Cut when the window goes: its widgets' hiding would report focus changes to a half-destroyed
    // window.
    QMetaObject::Connection focusWatch;
    QMetaObject::Connection treeChange;
    // The tree's selection is the project's folder or one the user chose: page 2 takes it.
    bool treeFolderCounts = false;
    bool firstShowDone = false;
    bool exitChosen = false;       // Exit asked for the close under way: the settings are saved
    bool projectAnswered = false;  // the close under way has asked about the project already
    bool closeWaiting = false;     // a close waits for the run's pictures in flight
    bool exitWaiting = false;      // ... and Exit asked for it
    ClickStamp *goClick = nullptr; // when the mouse clicks on Go were made
    QWidget *boxInMenu = nullptr;  // the box whose focus a menu holds: not left yet
    std::string unreadableProject; // a project file of the command line that could not be read
};

// Enables or disables every control inside container, at any depth, except the Go button and
// the progress label, which keep their state.
void EnableChildControls(QWidget *container, bool enable);
