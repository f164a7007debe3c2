// The settings file "Galvizer.xml": where it is looked for, and how it is read and written.
#include "engine/options_impl.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/options.h"

namespace {

const std::string kFileName = "Galvizer.xml";
const std::string kFolderName = "Galvizer";

} // namespace

void OptionsImpl::Load(const std::string &appDataFolder, const std::string &commonAppDataFolder)
{
    const std::string locations[] = {
        kFileName,
        appDataFolder + "/" + kFolderName + "/" + kFileName,
        commonAppDataFolder + "/" + kFolderName + "/" + kFileName,
    };
    for (const auto &location : locations) {
        settingsPath = location;
        // A folder opens for reading on Linux; it is passed over like any file that cannot be read.
        std::error_code error;
        if (std::filesystem::is_directory(location, error))
            continue;
        std::ifstream in(location, std::ios::binary);
        if (in) {
            Read(in);
            return;
        }
    }
    LocateSettingsFile(appDataFolder);
}

void OptionsImpl::LocateSettingsFile(const std::string &appDataFolder)
{
    if (appDataFolder.empty())
        return;
    const std::string folder = appDataFolder + "/" + kFolderName;
    std::error_code error;
    std::filesystem::create_directory(folder, error); // no error when the folder exists already
    if (error)
        throw XDirectoryError();
    settingsPath = folder + "/" + kFileName;
}

void OptionsImpl::Read(std::istream &)
{
    throw std::logic_error("Reading the settings file is not available yet");
}

void OptionsImpl::Save() const
{
    throw std::logic_error("Writing the settings file is not available yet");
}
