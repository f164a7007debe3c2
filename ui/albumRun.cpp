#include "ui/albumRun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/album_jpeg.h"
#include "engine/decode_ahead.h"
#include "engine/galvHtmlWriter.h"
#include "engine/mtResizer.h"
#include "engine/options.h"
#include "engine/picture_library.h"
#include "engine/regular_file.h"
#include "engine/resizer_record.h"
#include "engine/safe_save.h"
#include "engine/string_utils.h"
#include "platform/core/clock.h"
#include "platform/widgets/handler_sequencer.h"

namespace {

const char *const kIndexName = "index.html";
const char *const kImagesFolder = "images/";
const char *const kThumbnailsFolder = "thumbnails/";
const char *const kDefaultStyleSheet = "galvizer.css";
const char *const kStylesFolder = "styles/";
const unsigned kLoadAttempts = 3;
const unsigned kLoadPauseMs = 100;
const unsigned kPicturePauseMs = 10;

// Holds a critical section for one scope (the lock class has no guard of its own).
class SectionLock {
public:
    explicit SectionLock(kelp::critical_section &section) : section(section) { section.enter(); }
    ~SectionLock() { section.leave(); }
    SectionLock(const SectionLock &) = delete;
    SectionLock &operator=(const SectionLock &) = delete;

private:
    kelp::critical_section &section;
};

// An earlier file under an output's name, which the user let the run replace, kept under a second
// name beside it while the picture's outputs are saved, so that it can be put back when the
// picture is not published. Nothing is kept where no regular file is, nor where the file system
// makes no second name; the second name goes with the keeper.
class KeptFile {
public:
    explicit KeptFile(std::string path) : path(std::move(path))
    {
        struct stat earlier {};
        if (::lstat(this->path.c_str(), &earlier) != 0 || !S_ISREG(earlier.st_mode))
            return;
        for (int attempt = 0; attempt < 100 && name.empty(); ++attempt) {
            const std::string candidate = TemporaryNameBeside(this->path, attempt);
            if (::link(this->path.c_str(), candidate.c_str()) == 0)
                name = candidate;
            else if (errno != EEXIST)
                return;
        }
        // Held open, so that its inode number, by which the put back knows it, stays its own.
        held = ::open(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0 || ::fstat(held, &kept) != 0 || kept.st_dev != earlier.st_dev
            || kept.st_ino != earlier.st_ino)
            Drop();
    }
    ~KeptFile() { Drop(); }
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    // The earlier file takes its name back from what was saved there; false when none was kept.
    bool PutBack() { return held >= 0 && RenameHeldFile(name, path, kept); }

private:
    void Drop()
    {
        if (!name.empty())
            ::unlink(name.c_str());
        name.clear();
        if (held >= 0)
            ::close(held);
        held = -1;
    }

    const std::string path;
    std::string name; // the second name
    int held = -1;
    struct stat kept {};
};

// "a.jpg" with 7 -> "a_007.jpg"; a name without a dot gets the counter at its end.
std::string CountedName(const std::string &name, int counter)
{
    std::string suffix = std::to_string(counter);
    suffix = "_" + std::string(3 - suffix.size(), '0') + suffix;
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos)
        return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// A page name made from a file name that already uses up most of the file system's limit on a
// name's length (255 bytes on ext4) would be too long to create: "page_" + a 246-byte title +
// ".html" is 256 bytes. Such a name keeps its extension and loses the end of its title, at a
// character boundary, leaving room for a "_000" counter.
std::string FitPageName(const std::string &name, const std::string &folder)
{
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t maxLength = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    const std::string extension = "." + PathExtension(name);
    if (name.size() <= maxLength || maxLength < extension.size() + 8)
        return name;
    std::size_t cut = maxLength - 4 - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + extension;
}

// "Processed X", with what the library said of a picture it loaded only in part: such a picture
// is still published, and the log says so.
std::string ProcessedLine(const ResizerRecord &record)
{
    const auto &damage = PictureLibrary::kDamageTag;
    const auto note = PictureLibrary::ReadCaptionTag(record.srcDib, damage.model, damage.key);
    return "Processed " + record.fileName + (note ? " (the picture is damaged: " + *note + ")" : "");
}

// A style name comes from a project file: it must name one folder inside styles/.
bool IsSafeStyleName(const std::string &style)
{
    return style.find('/') == std::string::npos && style != "." && style != "..";
}

// What the system said of a failed call ("No space left on device").
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "the system gave no reason"; }

} // namespace

AlbumRun::AlbumRun(TfrmMainImpl &state, RunWindow &window, PictureLoader loader, DecodeAhead *ahead)
    : state(state),
      window(window),
      loader(std::move(loader)),
      ahead(ahead),
      sequencer(std::make_unique<HandlerSequencer>()),
      alive(std::make_shared<bool>(true))
{
    SetResizerLog([this](const std::string &line) { this->window.AppendLog(line); });
}

AlbumRun::~AlbumRun()
{
    *alive = false;
    SetResizerLog(nullptr);
    DropDecodedAhead();
}

int AlbumRun::InFlight() const { return static_cast<int>(inFlight.size()); }

void AlbumRun::GoBtnClick(std::optional<std::uint64_t> pressTime)
{
    if (state.running) {
        if (!SecondClickOfGo(pressTime))
            Stop();
        return;
    }
    // Their handlers would step this run's progress and share its names.
    if (!inFlight.empty()) {
        window.ShowInformation("The pictures of the stopped run are still being saved. "
                               "Press Go again when they are done.");
        return;
    }
    std::vector<PictureRecordPtr> pictures = SelectedPictures();
    const int selected = static_cast<int>(pictures.size());
    if (selected == 0) {
        window.ShowInformation("No pictures have been selected to Galvize");
        return;
    }
    // An empty name would put the album's folders wherever the program was started.
    if (Trim(window.OutputFolderText()).empty()) {
        window.ShowInformation("Choose the folder to output your album to.");
        return;
    }

    window.ClearLog();
    state.usedNames.clear();
    state.indexName = kIndexName;
    indexWritten = false;
    begun = 0;
    pagesProblem.clear();
    handled = 0;
    folderProblem.clear();
    runPictures = std::move(pictures);
    state.running = true;
    state.stopRequested = false;
    goPress = pressTime;
    // The first pictures decode while the folders are made and the question is answered.
    ExpectFrom(0);

    window.SetGoCaption("Stop");
    window.EnableOutputPage(false);
    window.EnableProjectMenus(false);
    window.SetProgressCaption("Processing...");
    window.SetBusyAnimation(true);

    state.project.SetOutputFolder(window.OutputFolderText());
    outputFolder = state.project.GetOutputFolder(true);
    atGo = {state.project.GetTitle(), state.project.GetHeading(), state.project.GetDescription(),
            window.MaxThumbWidth()};

    const bool created = CreateOutputFolders();
    // Said once here, rather than once for every picture that then cannot be saved.
    if (const std::string problem = OutputFolderProblem(); !problem.empty()) {
        const std::string folder = state.project.GetOutputFolder(false);
        window.AppendLog("The output folder " + folder + " " + problem + ".");
        folderProblem = "No album page was written: the output folder " + folder + " " + problem + ".";
        Stop();
        return;
    }
    if (created) {
        state.overwrite = false;
    } else {
        const std::shared_ptr<bool> exists = alive;
        state.overwrite = window.AskYesNo("Folder already exists. Overwrite existing files in the folder?");
        if (!*exists) // destroyed while the question was open
            return;
    }

    CopyStyleFiles();
    window.SetProgress(0, selected);

    state.nextIndex = 0;
    // Starting lets the window take its events between pictures that cannot be loaded; a worker
    // that ends meanwhile is handled once the first pictures have started.
    const std::shared_ptr<bool> exists = alive;
    sequencer->Run([this, exists] {
        const int n = window.PictureListCount();
        const unsigned threads = GetOptions()->GetThreads();
        unsigned started = 0;
        while (state.nextIndex < n && started < threads) {
            const bool start = StartNextPicture();
            if (!*exists)
                return;
            started += start ? 1 : 0;
        }
        // No picture could be loaded: no handler will end the run.
        if (started == 0 && state.running)
            EndRun();
        CloseWhenDone();
    });
}

bool AlbumRun::SecondClickOfGo(std::optional<std::uint64_t> pressTime) const
{
    // A press stamped before Go's is no second click: the mouse clock has wrapped.
    const auto interval = static_cast<std::uint64_t>(std::max(window.DoubleClickInterval(), 0));
    return goPress && pressTime && *pressTime >= *goPress && *pressTime - *goPress < interval;
}

void AlbumRun::Stop()
{
    state.running = false;
    state.stopRequested = true;
    DropDecodedAhead();
    window.SetGoCaption("Go!");
    window.EnableOutputPage(true);
    window.EnableProjectMenus(true);
    window.ShowNextPage();
    window.SetBusyAnimation(false);
}

bool AlbumRun::StartNextPicture()
{
    const int n = window.PictureListCount();
    for (;;) {
        std::int32_t i;
        state.indexLock.enter();
        do {
            i = state.nextIndex++;
        } while (i < n
                 && !(static_cast<unsigned>(i) < state.project.GetPictureCount()
                      && state.project.GetPicture(static_cast<unsigned>(i))->IsSelected()));
        state.indexLock.leave();
        if (state.stopRequested || i >= n)
            return false;
        ++begun;
        ExpectFrom(i);

        const PictureRecordPtr picture = state.project.GetPicture(static_cast<unsigned>(i));
        auto record = std::make_shared<ResizerRecord>(i, picture->sourcePath.c_str());
        for (unsigned attempt = 0; attempt < kLoadAttempts && !record->srcDib; ++attempt) {
            record->srcDib = loader(picture->sourcePath.c_str());
            Sleep(kLoadPauseMs);
        }
        if (!record->srcDib) {
            window.AppendLog("Unable to load file " + record->fileName);
            picture->processedOk = false;
            CountHandled();
            // Each of a picture's kLoadAttempts loads waits one time limit at most, and a file that
            // overran it is refused at once on the next; between pictures that could not be loaded
            // the window takes its events, so a row of pictures that each hang a decoder freezes
            // it for one time limit at a time, not for the whole row.
            const std::shared_ptr<bool> exists = alive;
            window.ProcessMessages();
            if (!*exists)
                return false;
            continue;
        }

        auto *resizer = new TResizer(record.get(), static_cast<std::uint32_t>(window.MaxFullWidth()),
                                     static_cast<std::uint32_t>(window.MaxThumbWidth()));
        // The handler keeps the record alive for a worker that ends after the run is gone.
        resizer->SetOnTerminate([this, alive = alive, record](TThread *sender) {
            if (*alive)
                ResizerTerminated(sender);
        });
        inFlight[record.get()] = InFlightPicture{record, picture};
        resizer->Start();
        return true;
    }
}

void AlbumRun::ResizerTerminated(TThread *sender)
{
    ResizerRecord *record = static_cast<TResizer *>(sender)->GetRecord();
    if (!inFlight.count(record))
        return;
    // Never inside another picture's handling, even when that one lets the window process events.
    sequencer->Run([this, record] { PictureHandled(record); });
}

void AlbumRun::PictureHandled(ResizerRecord *record)
{
    const auto entry = inFlight.find(record);
    if (entry == inFlight.end())
        return;
    const PictureRecordPtr picture = entry->second.picture;
    {
        SectionLock lock(state.outputLock);
        CountHandled();
        window.SetProgressCaption("Processing " + std::to_string(handled) + " of "
                                  + std::to_string(runPictures.size()));
        const std::shared_ptr<bool> exists = alive;
        window.ProcessMessages();
        if (!*exists) // the owner destroyed the run meanwhile: its result is dropped
            return;

        picture->thumbWidth = record->thumbWidth;
        picture->thumbHeight = record->thumbHeight;
        picture->fullWidth = record->fullWidth;
        picture->fullHeight = record->fullHeight;
        picture->processedOk = record->ok;
        picture->index = record->index;
        ReadMetadataCaptions(record->srcDib, *picture);

        // A picture whose outputs are not all on disk is not published: the album links nothing
        // missing. One whose worker failed (which logged so itself) saves none.
        if (record->ok) {
            if (const std::string problem = SavePicture(*record, *picture); problem.empty()) {
                window.AppendLog(ProcessedLine(*record));
            } else {
                picture->processedOk = false;
                window.AppendLog("Error processing " + record->fileName + ": " + problem);
            }
        }
        // The pictures go before the next one loads, even while the worker still holds the record.
        record->FreeBitmaps();
        inFlight.erase(entry); // frees the record, unless its worker has not let go of it yet
        Sleep(kPicturePauseMs);
    }

    const std::shared_ptr<bool> exists = alive;
    const bool started = StartNextPicture();
    if (!*exists)
        return;
    if (!started && handled == static_cast<int>(runPictures.size()))
        EndRun();
    CloseWhenDone();
}

void AlbumRun::CountHandled()
{
    ++handled;
    window.StepProgress();
}

void AlbumRun::CloseWhenDone()
{
    if (inFlight.empty() && closeAgain)
        QMetaObject::invokeMethod(sequencer.get(), std::exchange(closeAgain, nullptr), Qt::QueuedConnection);
}

std::string AlbumRun::SavePicture(const ResizerRecord &record, PictureRecord &picture)
{
    picture.pageName = FitPageName(picture.pageName, outputFolder);
    // A name that cannot be made unique saves nothing, so that no file of a folder the user
    // would not have overwritten is replaced.
    const bool named = MakeUniqueOutputName(picture.thumbName) && MakeUniqueOutputName(picture.imageName)
                       && MakeUniqueOutputName(picture.pageName);
    if (!named)
        return "every name for its files up to _999 is taken";
    // A picture that is not published leaves nothing in the album, and what was there before
    // stays: an earlier file a saved output replaced is put back, any other saved output goes. A
    // file that could not be saved left its name as it was.
    std::map<std::string, KeptFile> earlier;
    for (const std::string &name : {picture.thumbName, picture.imageName})
        earlier.try_emplace(outputFolder + name, outputFolder + name);
    std::vector<std::string> saved;
    const std::string problem = SaveOutputs(record, picture, saved);
    if (!problem.empty()) {
        std::error_code error;
        for (const std::string &path : saved)
            if (!earlier.at(path).PutBack())
                std::filesystem::remove(path, error);
    }
    return problem;
}

std::string AlbumRun::SaveOutputs(const ResizerRecord &record, const PictureRecord &picture,
                                  std::vector<std::string> &saved)
{
    std::string problem; // the first output's
    const auto note = [&](bool done, const std::string &path) {
        if (done)
            saved.push_back(path);
        else if (problem.empty())
            problem = Reason(errno);
    };
    const std::string thumbPath = outputFolder + picture.thumbName;
    const std::string imagePath = outputFolder + picture.imageName;
    if (record.thumbDib)
        note(SaveAlbumJpeg(record.thumbDib, thumbPath, window.ThumbQuality()), thumbPath);
    if (record.fullDib) {
        note(SaveAlbumJpeg(record.fullDib, imagePath, window.FullQuality()), imagePath);
        return problem;
    }
    // A picture that fits is published as it is when browsers can show its file, else as JPEG
    // like a larger one; either way under the name the run gave it. The source is opened once,
    // so the file checked is the file copied; one that is no longer a regular file fails.
    const RegularFile source(picture.sourcePath);
    if (!source.IsOpen())
        return problem.empty() ? "its file is no longer a regular file that can be read" : problem;
    if (PictureLibrary::IsBrowserPicture(source))
        note(CopyFileBinary(source, imagePath), imagePath);
    else
        note(SaveAlbumJpeg(record.srcDib, imagePath, window.FullQuality()), imagePath);
    return problem;
}

void AlbumRun::ExpectFrom(std::int32_t first)
{
    if (!ahead)
        return;
    // The picture about to load and the ones after it, as many as can be decoded ahead.
    const unsigned wanted = ahead->Depth() + 1;
    const auto n = std::min(static_cast<unsigned>(std::max(window.PictureListCount(), 0)),
                            state.project.GetPictureCount());
    std::vector<std::string> paths;
    for (unsigned i = static_cast<unsigned>(std::max(first, 0)); i < n && paths.size() < wanted; ++i)
        if (const PictureRecordPtr picture = state.project.GetPicture(i); picture->IsSelected())
            paths.push_back(picture->sourcePath);
    ahead->Expect(paths);
}

void AlbumRun::DropDecodedAhead()
{
    if (ahead)
        ahead->Drop();
}

void AlbumRun::EndRun()
{
    DropDecodedAhead();
    const bool stopped = !state.running;
    // After Stop the user may have replaced the project, reordered it or changed its ticks: its
    // pages would not be this run's album, so none are written.
    bool failed = false;
    if (!stopped || SelectedPictures() == runPictures) {
        try {
            WriteIndexPage(atGo.thumbBox);
        } catch (int) {
            failed = true;
        }
    }
    window.SetBusyAnimation(false);
    window.EnableOutputPage(true);
    window.EnableProjectMenus(true);
    // Stop showed page 5 already; the page the user has gone to since stays.
    if (!stopped)
        window.ShowNextPage();
    state.running = false;
    window.SetGoCaption("Go!");
    if (failed)
        window.ShowInformation(pagesProblem);
}

std::vector<PictureRecordPtr> AlbumRun::SelectedPictures() const
{
    std::vector<PictureRecordPtr> selected;
    std::copy_if(state.project.PicturesBegin(), state.project.PicturesEnd(), std::back_inserter(selected),
                 [](const PictureRecordPtr &picture) { return picture->IsSelected(); });
    return selected;
}

bool AlbumRun::CreateOutputFolders()
{
    const std::string &folder = outputFolder;
    bool created = false;
    std::error_code error;
    // The text before each "/" names a folder; the root (before the leading "/") always exists.
    for (std::string::size_type slash = folder.find('/'); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (part.empty() || PathExists(part))
            continue;
        std::filesystem::create_directory(part, error);
        created = true;
    }
    for (const char *sub : {kImagesFolder, kThumbnailsFolder})
        if (!PathExists(folder + sub))
            std::filesystem::create_directory(folder + sub, error);
    return created;
}

std::string AlbumRun::OutputFolderProblem() const
{
    std::error_code error;
    if (!std::filesystem::is_directory(outputFolder, error))
        return "could not be created";
    if (::access(outputFolder.c_str(), W_OK | X_OK) != 0)
        return "cannot be written to";
    return {};
}

void AlbumRun::CopyStyleFiles()
{
    const std::string &style = state.project.GetStyle();
    const std::string &destination = outputFolder;
    if (style.empty()) {
        CopyFileBinary(window.ProgramFolder() + kDefaultStyleSheet, destination + kDefaultStyleSheet);
        return;
    }
    if (!IsSafeStyleName(style))
        return;
    ForEachFileInFolder(window.ProgramFolder() + kStylesFolder + style, CopyStyleToDest(destination));
}

bool AlbumRun::MakeUniqueOutputName(std::string &name)
{
    const std::string &folder = outputFolder;
    // A link that leads nowhere holds its name as well: it is not replaced unless the user agreed.
    const auto isFree = [&](const std::string &candidate) {
        std::error_code error;
        return !state.usedNames.count(candidate)
               && !std::filesystem::exists(std::filesystem::symlink_status(folder + candidate, error));
    };
    std::string chosen;
    if (state.overwrite && !state.usedNames.count(name)) {
        chosen = name;
    } else if (isFree(name)) {
        chosen = name;
    } else {
        for (int counter = 0; counter < 1000 && chosen.empty(); ++counter)
            if (isFree(CountedName(name, counter)))
                chosen = CountedName(name, counter);
        if (chosen.empty())
            return false;
    }
    // Also under overwrite: a second picture of this run must not take the same name.
    state.usedNames.insert(chosen);
    name = chosen;
    return true;
}

void AlbumRun::WriteIndexPage(int thumbBox)
{
    indexWritten = false;
    std::string name = kIndexName;
    if (!MakeUniqueOutputName(name)) {
        pagesProblem =
            "No album page was written: index.html to index_999.html are all taken in " + outputFolder + ".";
        throw -1;
    }
    state.indexName = name;
    const std::string page = outputFolder + name;
    std::optional<GalvHtmlWriter> writer;
    try {
        writer.emplace(page);
        writer->Write(atGo.title, atGo.heading, atGo.description, state.project.PicturesBegin(),
                      state.project.PicturesEnd(), thumbBox);
        indexWritten = true;
    } catch (int) {
        // A writer that could not be made leaves errno saying why.
        const std::string reason = Reason(writer ? writer->Error() : errno);
        indexWritten = writer && writer->IndexWritten();
        pagesProblem = indexWritten ? "The album's pages could not all be written in " + outputFolder + ": "
                                          + reason + "."
                                    : "The album page " + page + " could not be written: " + reason + ".";
        throw;
    }
}

void AlbumRun::ViewBtnClick()
{
    const std::string page = outputFolder + state.indexName;
    std::error_code error;
    if (const std::string reason = NoIndexReason(); !reason.empty())
        window.ShowInformation(reason);
    else if (!indexWritten || !std::filesystem::is_regular_file(page, error))
        window.ShowInformation("The album page " + page + " is not there.");
    else
        window.OpenWithDefaultHandler(page);
}

std::string AlbumRun::NoIndexReason() const
{
    if (indexWritten)
        return {};
    if (!pagesProblem.empty())
        return pagesProblem;
    if (!state.stopRequested)
        return {};
    if (!folderProblem.empty())
        return folderProblem;
    if (begun < static_cast<int>(runPictures.size()))
        return "No album page was written: the run was stopped before every picture was done.";
    // The album's pages are written only for the pictures Go was pressed for (see EndRun).
    if (SelectedPictures() != runPictures)
        return "No album page was written: the project was changed after the run was stopped.";
    if (!inFlight.empty())
        return "No album page has been written yet: the last pictures of the stopped run are still "
               "being saved.";
    return {};
}

bool AlbumRun::CloseQuery(std::function<void()> closeAgainHandler)
{
    DropDecodedAhead();
    // A start still going between pictures that cannot be loaded counts as running: it would
    // go on loading and saving after the window had gone.
    if (inFlight.empty() && !sequencer->Busy())
        return true;
    if (state.running)
        Stop();
    closeAgain = std::move(closeAgainHandler);
    return false;
}

void CopyStyleToDest::operator()(const std::string &folder, const FolderEntry &entry) const
{
    if (!entry.directory && IDiffers(entry.name, "preview.jpg"))
        CopyFileBinary(folder + entry.name, destination + entry.name);
}
