// The user's settings: one object for the process, reached through GetOptions.
// Used on the user-interface thread only; it has no lock.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

struct OptionsImpl;

// Visitor of Options::ForEachHistoryEntry. Visitors live on the caller's stack and are never
// deleted through this interface, hence the protected, non-virtual destructor.
class InputHistoryFunctor {
public:
    virtual void operator()(const std::string &folder);

protected:
    ~InputHistoryFunctor() = default;
};

// Thrown by the settings file code: the root element is not "galvizer_options".
class XInvalidConfigFile {};
// Thrown by Options::Save: the settings file cannot be written.
class XOutputError {};
// Thrown while loading: the per-user settings folder cannot be created.
class XDirectoryError {};

// A handle over the settings; copies share one implementation until one of them loads.
// Folder setters store the folder trimmed of " \n\r\t" and ending in "/" (unless empty).
class Options {
public:
    Options(); // the defaults

    // Reads the settings file from the current folder, else from "Galvizer/Galvizer.xml" in the
    // per-user, else in the all-users folder. All or nothing: when reading fails in any way the
    // settings stay exactly as they were, and nothing is reported.
    void Load(const std::string &appDataFolder, const std::string &commonAppDataFolder);
    // Writes the settings to the file they were loaded from (or are to be created in); settings
    // read from the all-users file are written to the per-user file.
    // Throws XOutputError when that file cannot be written whole; the old file then stays as it was.
    void Save() const;

    unsigned GetThreads() const;
    void SetThreads(unsigned threads); // 0 is ignored

    const std::string &GetStartupFolder() const;
    void SetStartupFolder(const std::string &folder);
    bool GetUseLast() const;
    void SetUseLast(bool useLast);

    // Recently used picture folders, newest first; a maximum size of 0 means unlimited.
    unsigned GetHistoryMaxSize() const;
    void SetHistoryMaxSize(unsigned maxSize); // cuts the history at once
    std::string GetLastFolder() const;        // the newest entry, "" when there is none
    void ForEachHistoryEntry(InputHistoryFunctor &visitor) const;
    // Moves the folder to the front, or inserts it there and cuts the history. Folders compare
    // exactly, case included. True when the folder was not in the history yet.
    bool AddToHistory(const std::string &folder);

    const std::string &GetOutputRoot() const;
    void SetOutputRoot(const std::string &folder);
    bool GetKeepInSource() const;

    // Default box sizes and JPEG qualities of new projects; stored without range checks.
    unsigned GetThumbnailMax() const;
    void SetThumbnailMax(unsigned max);
    unsigned GetThumbnailQuality() const;
    void SetThumbnailQuality(unsigned quality);
    unsigned GetFullscreenMax() const;
    void SetFullscreenMax(unsigned max);
    unsigned GetFullscreenQuality() const;
    void SetFullscreenQuality(unsigned quality);

private:
    boost::shared_ptr<OptionsImpl> impl_;
};

// The process-wide settings, built with the defaults on the first call, destroyed at exit.
Options *GetOptions();
// The same object, set from GetOptions during static initialisation.
extern Options *const gOptions;
