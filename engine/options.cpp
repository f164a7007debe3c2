/*
 * Keeps the program's settings in an OptionsImpl shared through impl_, which the getters and
 * setters read and write directly. Load reads into a fresh OptionsImpl and swaps it in only when
 * reading succeeded, so a failed load changes nothing. Folders pass through NormalizedFolder
 * before they are stored or compared. The input history is kept newest first and cut to maxSize,
 * where 0 means no limit. One instance lives inside GetOptions, and gOptions points to it.
 */
#include "engine/options.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "engine/options_impl.h"
#include "engine/string_utils.h"

namespace {

// Every stored or compared folder goes through here, so two spellings that normalise alike count
// as one entry.
std::string NormalizedFolder(const std::string &folder) { return AddTrailingBackslash(Trim(folder)); }

void CutHistory(OptionsImpl::InputContainer &input)
{
    // A maxSize of 0 means an unlimited history.
    if (input.maxSize == 0)
        return;
    // Drops from the back, where the oldest entries sit, because AddToHistory pushes to the front.
    while (input.history.size() > input.maxSize)
        input.history.pop_back();
}

} // namespace

void InputHistoryFunctor::operator()(const std::string &) {}

Options::Options() : impl_(boost::make_shared<OptionsImpl>()) {}

void Options::Load(const std::string &appDataFolder, const std::string &commonAppDataFolder)
{
    // Reading into a separate object keeps a half-read file from reaching the settings in use; the
    // swap below happens only after Load returned.
    auto fresh = boost::make_shared<OptionsImpl>();
    try {
        fresh->Load(appDataFolder, commonAppDataFolder);
    } catch (...) {
        // A settings file that cannot be read leaves the current settings as they are.
        return;
    }
    impl_.swap(fresh);
}

void Options::Save() const { impl_->Save(); }

unsigned Options::GetThreads() const { return impl_->threads; }

void Options::SetThreads(unsigned threads)
{
    // A thread count of 0 is ignored, and the previous count stays.
    if (threads != 0)
        impl_->threads = threads;
}

const std::string &Options::GetStartupFolder() const { return impl_->input.path; }

void Options::SetStartupFolder(const std::string &folder) { impl_->input.path = NormalizedFolder(folder); }

bool Options::GetUseLast() const { return impl_->input.uselast; }

void Options::SetUseLast(bool useLast) { impl_->input.uselast = useLast; }

unsigned Options::GetHistoryMaxSize() const { return impl_->input.maxSize; }

void Options::SetHistoryMaxSize(unsigned maxSize)
{
    impl_->input.maxSize = maxSize;
    // Lowering the limit cuts at once: 5 entries with maxSize 3 lose the oldest 2.
    CutHistory(impl_->input);
}

std::string Options::GetLastFolder() const
{
    const auto &history = impl_->input.history;
    return history.empty() ? std::string() : history.front();
}

void Options::ForEachHistoryEntry(InputHistoryFunctor &visitor) const
{
    for (const auto &folder : impl_->input.history)
        visitor(folder);
}

bool Options::AddToHistory(const std::string &folder)
{
    auto &history = impl_->input.history;
    const std::string entry = NormalizedFolder(folder);
    const auto found = std::find(history.begin(), history.end(), entry);
    if (found != history.end()) {
        // Moving a folder to the front never drops another one.
        history.erase(found);
        history.push_front(entry);
        // Returns true only when the folder was not yet in the history.
        return false;
    }
    history.push_front(entry);
    CutHistory(impl_->input);
    return true;
}

const std::string &Options::GetOutputRoot() const { return impl_->output.path; }

void Options::SetOutputRoot(const std::string &folder) { impl_->output.path = NormalizedFolder(folder); }

bool Options::GetKeepInSource() const { return impl_->output.keepInSource; }

unsigned Options::GetThumbnailMax() const { return impl_->output.thumbnail.max; }

void Options::SetThumbnailMax(unsigned max) { impl_->output.thumbnail.max = max; }

unsigned Options::GetThumbnailQuality() const { return impl_->output.thumbnail.quality; }

void Options::SetThumbnailQuality(unsigned quality) { impl_->output.thumbnail.quality = quality; }

unsigned Options::GetFullscreenMax() const { return impl_->output.fullscreen.max; }

void Options::SetFullscreenMax(unsigned max) { impl_->output.fullscreen.max = max; }

unsigned Options::GetFullscreenQuality() const { return impl_->output.fullscreen.quality; }

void Options::SetFullscreenQuality(unsigned quality) { impl_->output.fullscreen.quality = quality; }

Options *GetOptions()
{
    static Options options;
    return &options;
}

// Calling GetOptions here builds the instance during static initialisation.
Options *const gOptions = GetOptions();
