// The state behind Options; seen only by the settings model, its file code and their tests.
#pragma once

#include <deque>
#include <istream>
#include <string>
#include <vector>

namespace kelp {
class xml_ofstream;
}

struct OptionsImpl {
    struct SizeContainer {
        unsigned max;
        unsigned quality;
        std::vector<unsigned> custom; // kept for the settings file; nothing else uses it
    };
    struct InputContainer {
        std::string path;
        bool recurse = false; // kept for the settings file; nothing else uses it
        bool uselast = false;
        std::deque<std::string> history; // newest first
        unsigned maxSize = 0;            // 0: unlimited
    };
    struct OutputContainer {
        std::string path;
        bool keepInSource = false;
        SizeContainer thumbnail{100, 30, {}};
        SizeContainer fullscreen{640, 90, {}};
    };

    std::string settingsPath = "Galvizer.xml"; // relative to the current folder
    unsigned threads = 1;
    InputContainer input;
    OutputContainer output;

    // Settings file code (options_file.cpp). Load fills this freshly built object and throws on
    // any failure; Options::Load adopts the object only when Load returns normally.
    void Load(const std::string &appDataFolder, const std::string &commonAppDataFolder);
    // Replaces the file at settingsPath only once the whole document is written; throws
    // XOutputError, leaving the old file as it was, when that cannot be done.
    void Save() const;
    // No settings file was found: prepare "Galvizer/" in the per-user folder for the first save.
    void LocateSettingsFile(const std::string &appDataFolder);
    // The settings came from the all-users file, which users normally may not write: they are
    // saved to the per-user file, which is searched first, so the user's changes last. Keeps
    // the all-users file when the per-user folder cannot be made.
    void PreferUserFile(const std::string &appDataFolder);
    // Fills the fields from a settings document (the file at settingsPath, opened in text mode
    // by Load). Throws the XML library's exceptions, XInvalidConfigFile for another root
    // element and boost::bad_lexical_cast for a number that does not convert.
    void Read(std::istream &in);
    // Writes the settings document (what Save puts in the file).
    void Write(kelp::xml_ofstream &out) const;
};
