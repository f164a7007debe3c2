// The album generation run: Go/Stop on page 4, the workers' results saved on the user-interface
// thread, the index page, and View on page 5. It reaches the window only through RunWindow.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <FreeImage.h>

#include "engine/image_loader.h"
#include "engine/picture_record.h"
#include "engine/string_utils.h"
#include "ui/mainFormImpl.h"
#include "ui/runWindow.h"

class DecodeAhead;
class HandlerSequencer;
class TThread;
struct ResizerRecord;

// Decodes a picture file; the bitmap belongs to the caller, null when it cannot be loaded.
using PictureLoader = std::function<FIBITMAP *(const char *path)>;

// Everything runs on the user-interface thread; workers only scale their own record. One run
// object at a time: it takes the workers' process-wide log (SetResizerLog) for its window.
//
// Closing contract: a worker in flight still hands its picture back to this object, and a start
// of pictures may be letting the window take its events between pictures that cannot be loaded.
// Before the window goes it calls CloseQuery: when that answers false the run has been stopped
// (no further picture starts), and once the last picture in flight has been saved and the start
// has returned `closeAgain` is called from the event loop, where the window closes for good. The
// user-interface thread never waits for a worker on the way. Destroying the run with pictures in flight does
// not crash: their results are then dropped unsaved (and after TThread::ShutDown no result arrives at all).
// That holds also when the run is destroyed from inside its own call to the window that lets events in
// (ProcessMessages while a picture is handled, the overwrite question): the call then returns
// without touching the run again.
class AlbumRun {
public:
    // With `ahead`, the next selected pictures are decoded ahead while the run goes; the loader
    // is then expected to take its results (LoadImageFile takes those of DecodeAhead::Shared()).
    AlbumRun(TfrmMainImpl &state, RunWindow &window, PictureLoader loader = LoadImageFile,
             DecodeAhead *ahead = nullptr);
    ~AlbumRun();
    AlbumRun(const AlbumRun &) = delete;
    AlbumRun &operator=(const AlbumRun &) = delete;

    // Go, or Stop while a run is going. Go is refused, with a message, while pictures of a
    // stopped run are still being saved, and when the output folder box is empty. `pressTime` is
    // the timestamp of the mouse press behind the click (the mouse events' own clock), none for a
    // click by key. A Stop pressed within the double-click interval of Go's press is the second
    // click of a double click on Go, and is ignored, however late either was delivered; a click
    // by key is never part of a double click.
    void GoBtnClick(std::optional<std::uint64_t> pressTime = std::nullopt);
    // Opens the index page the last run wrote with the desktop's default handler; says why
    // instead when that run wrote none (yet) or the page is not there.
    void ViewBtnClick();

    // Pictures handed to workers whose results have not been saved yet.
    int InFlight() const;
    // True: nothing is in flight, close now. False: see the closing contract above.
    bool CloseQuery(std::function<void()> closeAgain);
    // Drops what was decoded ahead (New, Load, a changed picture list).
    void DropDecodedAhead();

    // The run's steps, public for tests. They work in the output folder that the last Go took
    // from the project.
    // Starts the next selected picture on a worker; false when none was started.
    bool StartNextPicture();
    // The termination handler of every worker the run starts.
    void ResizerTerminated(TThread *sender);
    // Creates the output folder and its two subfolders; true when the output folder had to be made.
    bool CreateOutputFolders();
    // What keeps the output folder from taking the album ("could not be created"); empty when
    // it is a folder this process may write in. (A subfolder in the way fails each picture.)
    std::string OutputFolderProblem() const;
    // Copies the chosen style's files (or the default style sheet) into the output folder.
    void CopyStyleFiles();
    // Makes an output name (relative to the output folder) unique for the run and records it.
    // False, the name unchanged, when the name and all 1000 counted variants are taken.
    bool MakeUniqueOutputName(std::string &name);
    // Writes the index page under a unique name, and every picture page, with the title and
    // texts as Go took them; throws the int -1 when no name is free or the writer fails, having
    // put the reason in the words View and the end of the run show.
    void WriteIndexPage(int thumbBox);

private:
    struct InFlightPicture {
        std::shared_ptr<ResizerRecord> record; // shared with the worker's termination handler
        PictureRecordPtr picture;
    };

    void Stop();
    // A Stop pressed at `pressTime` is the second click of a double click on Go.
    bool SecondClickOfGo(std::optional<std::uint64_t> pressTime) const;
    // One more of the run's pictures is done with, saved or not: the progress bar steps.
    void CountHandled();
    // Calls `closeAgain` from the event loop once nothing of the run is left going.
    void CloseWhenDone();
    // Why View finds no index page of the last run; empty when it has no reason to give.
    std::string NoIndexReason() const;
    // Every selected picture has been handled: the index page, then the window given back
    // (after Stop it was given back already).
    void EndRun();
    // The project's selected pictures, in album order.
    std::vector<PictureRecordPtr> SelectedPictures() const;
    // Tells the decoding ahead which selected pictures come next, from picture `first` on.
    void ExpectFrom(std::int32_t first);
    // Saves the picture's thumbnail and full-size picture under names made unique; why they are
    // not both on disk (the first failure's reason, "No space left on device"), empty when they
    // are. When one is not, the other is not left either.
    std::string SavePicture(const ResizerRecord &record, PictureRecord &picture);
    // The saving itself: the paths of the files saved are added to `saved`.
    std::string SaveOutputs(const ResizerRecord &record, const PictureRecord &picture,
                            std::vector<std::string> &saved);
    void PictureHandled(ResizerRecord *record);

    TfrmMainImpl &state;
    RunWindow &window;
    PictureLoader loader;
    DecodeAhead *ahead;
    std::unique_ptr<HandlerSequencer> sequencer;
    // Keyed by the worker's record; the pictures are kept so that a project changed after Stop
    // (New, Load, reordering) cannot redirect a result to another picture.
    std::map<ResizerRecord *, InFlightPicture> inFlight;
    // The project's output folder as Go took it, with its trailing "/": pictures still in flight
    // after Stop are saved there even when the project has changed since.
    std::string outputFolder;
    std::vector<PictureRecordPtr> runPictures; // the selected pictures as Go found them
    // The index page's texts and thumbnail box as Go took them: after Stop page 4 is enabled again
    // while the pictures in flight are saved, and the album is the one Go was pressed for.
    struct IndexAtGo {
        std::string title, heading, description;
        int thumbBox = 0;
    } atGo;
    bool indexWritten = false; // the last run wrote its index page
    // Pictures of the last run begun: handed to a worker, or found not to load. After Stop the
    // album can still be whole only when every picture was begun.
    int begun = 0;
    std::string pagesProblem; // why the last run's pages could not all be written, in words
    // Pictures of the last run handled so far. The run ends by this count, not by the progress
    // bar, which entering page 4 after a Stop sets back to 0.
    int handled = 0;
    std::string folderProblem;            // the output folder could not take the last run's album
    std::optional<std::uint64_t> goPress; // the press behind the last Go; none when by key
    std::function<void()> closeAgain;
    // Cleared by the destructor: a worker ending later finds the run gone.
    std::shared_ptr<bool> alive;
};

// Copies every file of a folder walk except "preview.jpg" (any case) into the destination,
// replacing files of the same name; folders are passed over.
class CopyStyleToDest {
public:
    explicit CopyStyleToDest(std::string destination) : destination(std::move(destination)) {}
    void operator()(const std::string &folder, const FolderEntry &entry) const;

private:
    std::string destination;
};
