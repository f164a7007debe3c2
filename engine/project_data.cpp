/*
 * ProjectData forwards each call to a shared ProjectDataImpl, which holds the project's fields and
 * its picture list. Next to the list it keeps a multimap from path hash to position. Every list
 * operation keeps that map in step: FindOrAddPicture adds one entry, MovePicture shifts positions,
 * and SortPictures and LoadProject rebuild it through Reindex. CreateProject and LoadProject build
 * a fresh impl and swap it in only once it is complete. A failed load therefore keeps the open
 * project.
 */
#include "engine/project_data.h"

#include <algorithm>
#include <functional>
#include <limits>

#include <boost/make_shared.hpp>

#include "engine/project_data_impl.h"
#include "engine/string_utils.h"

namespace {

// Larger than any position, so the first `<` test in FindOrAddPicture always takes a match, and
// later tests keep the smallest one.
const std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Only the hash is stored; lookups settle collisions by comparing sourcePath itself.
std::size_t PathHash(const std::string &path) { return std::hash<std::string>{}(path); }

// Where the picture at `position` stands after the one at `from` was moved to `to`.
std::size_t MovedPosition(std::size_t position, std::size_t from, std::size_t to)
{
    // With from=1 and to=3, position 1 goes to 3, 2 to 1 and 3 to 2, while 0 and 4 stay. With
    // from=3 and to=1, 3 goes to 1, 1 to 2 and 2 to 3.
    if (position == from)
        return to;
    if (from < to && position > from && position <= to)
        return position - 1;
    if (to < from && position >= to && position < from)
        return position + 1;
    return position;
}

// CreateProject and both folder setters store through this, so stored folders compare in one form.
std::string NormalizedFolder(const std::string &folder) { return AddTrailingBackslash(Trim(folder)); }

// The root keeps its slash: without it, it would name no folder at all.
std::string WithOrWithoutSlash(const std::string &folder, bool withSlash)
{
    // "/" (size 1) and "" come back whole; "/home/pics/" becomes "/home/pics".
    if (withSlash || folder.size() <= 1)
        return folder;
    return folder.substr(0, folder.size() - 1);
}

// Stores the normalised folder when it differs from the stored one, case included.
void StoreFolder(ProjectDataImpl &impl, std::string &field, const std::string &folder)
{
    const std::string normalized = NormalizedFolder(folder);
    // Compared after normalising, so a value that differs only in what NormalizedFolder changes
    // does not mark the project modified.
    if (normalized != field) {
        field = normalized;
        impl.modified = true;
    }
}

void CheckIndex(const ProjectDataImpl &impl, unsigned index)
{
    // GetPicture, GetPicturePath and SetPictureIncluded check here before touching the list, so a
    // bad index changes nothing.
    if (index >= impl.pictures.size())
        throw -1;
}

} // namespace

bool PictureNameLess(const PictureRecordPtr &a, const PictureRecordPtr &b)
{
    return ILess(a->fileName, b->fileName);
}

bool PictureNameGreater(const PictureRecordPtr &a, const PictureRecordPtr &b)
{
    return ILess(b->fileName, a->fileName);
}

// ProjectDataImpl: the picture list and its path index.

PictureRecordPtr ProjectDataImpl::FindOrAddPicture(const std::string &path)
{
    const std::size_t hash = PathHash(path);
    // Among pictures of the same path (a project file may list one twice) the first one counts.
    std::size_t first = kNone;
    // The multimap's order says nothing about list order, so each exact match is compared to keep
    // the lowest position.
    const auto [begin, end] = positions_.equal_range(hash);
    for (auto it = begin; it != end; ++it)
        if (it->second < first && pictures[it->second]->sourcePath == path)
            first = it->second;
    if (first != kNone) {
        // An existing picture is only marked present; the project is not counted as modified.
        pictures[first]->present = true;
        return pictures[first];
    }
    auto picture = boost::make_shared<PictureRecord>(path);
    picture->present = true;
    // Recorded before push_back, so pictures.size() is the new element's index.
    positions_.emplace(hash, pictures.size());
    pictures.push_back(picture);
    modified = true;
    return picture;
}

void ProjectDataImpl::ClearPictures()
{
    // Cleared together; a stale entry would index past the end of the list.
    pictures.clear();
    positions_.clear();
    modified = true;
}

void ProjectDataImpl::SortPictures(bool descending)
{
    if (!pictures.empty()) {
        // Sorting makes every stored position stale, so the index is rebuilt. Modified is set even
        // for an empty list.
        std::sort(pictures.begin(), pictures.end(), descending ? PictureNameGreater : PictureNameLess);
        Reindex();
    }
    modified = true;
}

void ProjectDataImpl::MovePicture(unsigned from, unsigned to)
{
    if (from >= pictures.size() || to >= pictures.size())
        throw -1;
    if (from == to)
        return;
    const auto begin = pictures.begin();
    // On [A,B,C,D], from=1 and to=3 gives rotate(1,2,4) and [A,C,D,B]. From=3 and to=1 gives
    // rotate(1,3,4) and [A,D,B,C].
    if (from < to)
        std::rotate(begin + from, begin + from + 1, begin + to + 1);
    else
        std::rotate(begin + to, begin + from, begin + from + 1);
    // Keys are unchanged, so positions are adjusted in place and nothing is rehashed.
    for (auto &entry : positions_)
        entry.second = MovedPosition(entry.second, from, to);
    modified = true;
}

void ProjectDataImpl::Reindex()
{
    positions_.clear();
    positions_.reserve(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        positions_.emplace(PathHash(pictures[i]->sourcePath), i);
}

// ProjectData: forwards to the current implementation.

ProjectData::ProjectData() : impl_(boost::make_shared<ProjectDataImpl>()) {}

ProjectData::~ProjectData() = default;

void ProjectData::CreateProject(const std::string &folder)
{
    auto fresh = boost::make_shared<ProjectDataImpl>();
    fresh->inputFolder = NormalizedFolder(folder);
    // The fresh impl has no project file and is not modified; the old state is released with
    // `fresh`.
    impl_.swap(fresh);
}

bool ProjectData::LoadProject(const std::string &path)
{
    auto fresh = boost::make_shared<ProjectDataImpl>();
    try {
        // Whatever Load or Reindex throws, whether the int -1, an XML error or bad_lexical_cast,
        // is caught before impl_ changes.
        fresh->Load(path);
        fresh->Reindex();
    } catch (...) {
        // A project file that cannot be read leaves the open project as it is.
        return false;
    }
    impl_.swap(fresh);
    return true;
}

void ProjectData::SaveProjectAs(const std::string &path)
{
    // A throw from Save passes out before projectFile and modified change, so both stay as they
    // were.
    impl_->Save(path);
    // The file saved to becomes the project's file, so the next Save goes on writing the copy
    // the user is working on instead of the file it was saved from.
    impl_->projectFile = path;
    impl_->modified = false;
}

bool ProjectData::SaveProject()
{
    if (impl_->projectFile.empty())
        return false;
    SaveProjectAs(impl_->projectFile);
    return true;
}

const std::string &ProjectData::GetProjectFile() const { return impl_->projectFile; }

bool ProjectData::IsModified() const { return impl_->modified; }

void ProjectData::SetModified(bool modified) { impl_->modified = modified; }

std::string ProjectData::GetInputFolder(bool withBackslash) const
{
    return WithOrWithoutSlash(impl_->inputFolder, withBackslash);
}

void ProjectData::SetInputFolder(const std::string &folder)
{
    StoreFolder(*impl_, impl_->inputFolder, folder);
}

unsigned ProjectData::GetPictureCount() const { return static_cast<unsigned>(impl_->pictures.size()); }

PictureRecordPtr ProjectData::FindOrAddPicture(const std::string &path)
{
    return impl_->FindOrAddPicture(path);
}

std::string ProjectData::GetPicturePath(unsigned index) const { return GetPicture(index)->sourcePath; }

PictureRecordPtr ProjectData::GetPicture(unsigned index) const
{
    CheckIndex(*impl_, index);
    return impl_->pictures[index];
}

ProjectData::PictureIterator ProjectData::PicturesBegin() const { return impl_->pictures.cbegin(); }

ProjectData::PictureIterator ProjectData::PicturesEnd() const { return impl_->pictures.cend(); }

void ProjectData::SetPictureIncluded(unsigned index, bool included)
{
    // Goes through GetPicture for the index check; it does not set modified.
    GetPicture(index)->included = included;
}

void ProjectData::ClearPictures() { impl_->ClearPictures(); }

void ProjectData::SortPictures(bool descending) { impl_->SortPictures(descending); }

void ProjectData::MovePicture(unsigned from, unsigned to) { impl_->MovePicture(from, to); }

std::string ProjectData::GetOutputFolder(bool withBackslash) const
{
    return WithOrWithoutSlash(impl_->outputFolder, withBackslash);
}

void ProjectData::SetOutputFolder(const std::string &folder)
{
    StoreFolder(*impl_, impl_->outputFolder, folder);
}

const std::string &ProjectData::GetTitle() const { return impl_->title; }

void ProjectData::SetTitle(const std::string &title)
{
    impl_->title = title;
    impl_->modified = true;
}

const std::string &ProjectData::GetHeading() const { return impl_->heading; }

void ProjectData::SetHeading(const std::string &heading)
{
    impl_->heading = heading;
    impl_->modified = true;
}

const std::string &ProjectData::GetDescription() const { return impl_->description; }

void ProjectData::SetDescription(const std::string &description)
{
    impl_->description = description;
    impl_->modified = true;
}

const std::string &ProjectData::GetStyle() const { return impl_->style; }

void ProjectData::SetStyle(const std::string &style)
{
    impl_->style = style;
    impl_->modified = true;
}

// Unlike the text setters, this does not set modified.
void ProjectData::SetSizes(unsigned tnMax, unsigned tnQuality, unsigned fullMax, unsigned fullQuality)
{
    impl_->tnMax = tnMax;
    impl_->tnQuality = tnQuality;
    impl_->fullMax = fullMax;
    impl_->fullQuality = fullQuality;
}

unsigned ProjectData::GetTnMax() const { return impl_->tnMax; }

unsigned ProjectData::GetTnQuality() const { return impl_->tnQuality; }

unsigned ProjectData::GetFullMax() const { return impl_->fullMax; }

unsigned ProjectData::GetFullQuality() const { return impl_->fullQuality; }
