// The open project: picture folder, pictures in album order, album texts, style, output folder,
// sizes and qualities, and whether anything changed since it was created, loaded or saved.
// Used on the user-interface thread only; it has no lock.
#pragma once

#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "engine/picture_record.h"

struct ProjectDataImpl;

// Orders of SortPictures: by bare file name, letter case ignored.
bool PictureNameLess(const PictureRecordPtr &a, const PictureRecordPtr &b);
bool PictureNameGreater(const PictureRecordPtr &a, const PictureRecordPtr &b);

// A handle over the project's state. An index that is not below GetPictureCount() makes an
// operation throw the int -1 and change nothing. Folders are stored trimmed of " \n\r\t" and
// ending in "/" unless empty. The pictures' sourcePath must not be changed while they belong to
// the project: the project finds pictures by it.
class ProjectData : private boost::noncopyable {
public:
    using PictureIterator = std::vector<PictureRecordPtr>::const_iterator;

    ProjectData(); // an empty project with the default sizes
    ~ProjectData();

    // Starts a new, unmodified project in the folder.
    void CreateProject(const std::string &folder);
    // Replaces the project by the one in the file. A file that cannot be opened gives a new empty
    // project; a file that cannot be read leaves the current project untouched and answers false,
    // so that the caller can say so. Never throws.
    bool LoadProject(const std::string &path);
    // Writes the project to path, which becomes the project's file. Throws the int -1 when path
    // cannot be written whole, errno then saying why: any old file there stays as it was, so
    // does the project.
    void SaveProjectAs(const std::string &path);
    // Writes the project to its file (the one last loaded or saved to); false, writing nothing,
    // when there is none.
    bool SaveProject();
    // The file Save writes to; empty when the project has none.
    const std::string &GetProjectFile() const;

    bool IsModified() const;
    void SetModified(bool modified);

    // Without the trailing slash when withBackslash is false ("/" itself stays "/").
    std::string GetInputFolder(bool withBackslash) const;
    void SetInputFolder(const std::string &folder); // modified when the folder changes

    unsigned GetPictureCount() const;
    // The first picture of exactly that path, marked present; a new one appended when there is
    // none (only then the project is modified). The path is taken as it is.
    PictureRecordPtr FindOrAddPicture(const std::string &path);
    std::string GetPicturePath(unsigned index) const;
    PictureRecordPtr GetPicture(unsigned index) const;
    PictureIterator PicturesBegin() const;
    PictureIterator PicturesEnd() const;
    void SetPictureIncluded(unsigned index, bool included); // does not count as a change
    void ClearPictures();
    void SortPictures(bool descending); // unstable: pictures of equal names end in any order
    // Takes the picture out at `from` and inserts it so that it ends at `to`.
    void MovePicture(unsigned from, unsigned to);

    std::string GetOutputFolder(bool withBackslash) const;
    void SetOutputFolder(const std::string &folder);

    // Texts are stored as given; every call counts as a change.
    const std::string &GetTitle() const;
    void SetTitle(const std::string &title);
    const std::string &GetHeading() const;
    void SetHeading(const std::string &heading);
    const std::string &GetDescription() const;
    void SetDescription(const std::string &description);
    const std::string &GetStyle() const;
    void SetStyle(const std::string &style);

    // Stored as given; does not count as a change.
    void SetSizes(unsigned tnMax, unsigned tnQuality, unsigned fullMax, unsigned fullQuality);
    unsigned GetTnMax() const;
    unsigned GetTnQuality() const;
    unsigned GetFullMax() const;
    unsigned GetFullQuality() const;

private:
    boost::shared_ptr<ProjectDataImpl> impl_;
};
