// The project file (".gproj"): how a project is read from and written to it.
#include "engine/project_data_impl.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

void ProjectDataImpl::Load(const std::string &path)
{
    // A folder opens for reading on Linux; it counts as a file that cannot be opened.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    Read(in);
    projectFile = path;
    modified = false;
}

void ProjectDataImpl::Read(std::istream &)
{
    throw std::logic_error("Reading project files is not available yet");
}

void ProjectDataImpl::Save(const std::string &) const
{
    throw std::logic_error("Writing project files is not available yet");
}
