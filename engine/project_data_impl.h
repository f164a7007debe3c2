// The state behind ProjectData; seen only by the project model, its file code and their tests.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <unordered_map> // unordered_multimap
#include <vector>

#include "engine/picture_record.h"

namespace kelp {
class xml_ofstream;
}

struct ProjectDataImpl {
    bool recurse = false; // kept for the project file; nothing else uses it
    std::string projectFile;
    std::string inputFolder;
    std::string title;
    std::string heading;
    std::string description;
    std::string style;
    std::string outputFolder;
    unsigned tnMax = 100;
    unsigned tnQuality = 30;
    unsigned fullMax = 1024;
    unsigned fullQuality = 90;
    std::vector<PictureRecordPtr> pictures; // album order
    bool modified = false;

    // The picture list's operations; each keeps the path index in step with the list.
    PictureRecordPtr FindOrAddPicture(const std::string &path);
    void ClearPictures();
    void SortPictures(bool descending);
    void MovePicture(unsigned from, unsigned to);
    // Rebuilds the path index after `pictures` was filled directly (the project file reader).
    void Reindex();

    // Project file code (project_file.cpp). Load fills this freshly built object from the file:
    // a file that cannot be opened leaves it as it is; any other failure throws, and
    // ProjectData::LoadProject then drops the object.
    void Load(const std::string &path);
    // Fills the fields from a project document (the file opened in text mode by Load). Throws
    // the XML library's exceptions, the int -1 for another root element and
    // boost::bad_lexical_cast for a number that does not convert or a picture without one.
    void Read(std::istream &in);
    // Writes the project to path, replacing the file only once the whole document is written;
    // throws the int -1, leaving the old file as it was, when that cannot be done.
    void Save(const std::string &path) const;
    // Writes the project document (what Save puts in the file).
    void Write(kelp::xml_ofstream &out) const;

private:
    // Hash of each picture's source path -> its position in `pictures`, one entry per picture.
    // Lookups compare the paths themselves, exactly: Linux file systems tell "a.jpg" from "A.jpg".
    // Only hashes are kept, so a scan of many new pictures does not copy every path again.
    std::unordered_multimap<std::size_t, std::size_t> positions_;
};
