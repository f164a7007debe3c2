// The settings file "Galvizer.xml": where it is looked for, and how it is read and written.
#include "engine/options_impl.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/options.h"
#include "engine/safe_save.h"
#include "engine/string_utils.h"
#include "engine/xml_values.h"
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_tree.h"
#include "kelp/code/xml_writer.h"

namespace {

// The same name serves as the path tried in the current folder and as the file name inside the
// "Galvizer" folder of each per-user or all-users folder.
const std::string kFileName = "Galvizer.xml";
const std::string kFolderName = "Galvizer";

// An absent or empty attribute leaves the field at its current value. Any other value is converted
// and then clamped; for example, quality "150" with highest 100 is stored as 100. Text that does
// not convert makes Read, and so Load, fail as a whole.
void ReadLimited(const kelp::XMLTag &tag, const char *name, unsigned lowest, unsigned highest,
                 unsigned &field)
{
    const std::string text = tag.GetAttribute(name);
    if (!text.empty())
        field = std::clamp(XmlToUnsigned(text), lowest, highest);
}

// Folders read from the file get their trailing slash but keep any blanks.
std::string ReadFolder(const kelp::XMLTag &tag) { return AddTrailingBackslash(tag.GetAttribute("path")); }

// The callers pass the ranges: thumbnail max 5..640 with quality 0..100, and fullscreen max
// 10..4096 with quality 5..100. A thumbnail max of "2" is therefore read as 5.
void ReadSizes(const kelp::XMLTag &tag, unsigned lowestMax, unsigned highestMax, unsigned lowestQuality,
               OptionsImpl::SizeContainer &sizes)
{
    ReadLimited(tag, "max", lowestMax, highestMax, sizes.max);
    ReadLimited(tag, "quality", lowestQuality, 100, sizes.quality);
}

// Appends each "folder" child's path at the back of the history, in file order.
class ReadFolderHistory {
public:
    // The deque must outlive the for_each that uses this functor. Load fills a freshly built
    // object, so the history starts empty and the file's order, newest first, is kept. The history
    // is not cut to max_size while reading.
    explicit ReadFolderHistory(std::deque<std::string> &history) : history_(&history) {}
    void operator()(const kelp::XMLTagPtr &tag) const
    {
        if (tag->GetName() == "folder")
            history_->push_back(ReadFolder(*tag));
    }

private:
    std::deque<std::string> *history_;
};

// Appends each "thumbnail" and "fullscreen" child's size to its custom list.
class ReadCustomSizes {
public:
    ReadCustomSizes(std::vector<unsigned> &thumbnail, std::vector<unsigned> &fullscreen)
        : thumbnail_(&thumbnail), fullscreen_(&fullscreen)
    {}
    void operator()(const kelp::XMLTagPtr &tag) const
    {
        const std::string name = tag->GetName();
        // Children with any other name get a null list and are skipped. Unlike the default sizes,
        // custom sizes are stored unclamped, duplicates included.
        std::vector<unsigned> *list = name == "thumbnail"    ? thumbnail_
                                      : name == "fullscreen" ? fullscreen_
                                                             : nullptr;
        const std::string text = tag->GetAttribute("max");
        if (list && !text.empty())
            list->push_back(XmlToUnsigned(text));
    }

private:
    std::vector<unsigned> *thumbnail_;
    std::vector<unsigned> *fullscreen_;
};

// Adds to the parent one child element per string, the string as its only attribute.
class AddTags {
public:
    // for_each takes this functor by value, so the parent, element and attribute names are held by
    // the functor itself rather than referring to the caller's temporaries.
    AddTags(kelp::XMLTagPtr parent, std::string element, std::string attribute)
        : parent_(std::move(parent)), element_(std::move(element)), attribute_(std::move(attribute))
    {}
    void operator()(const std::string &value) const
    {
        parent_->AddChild(element_) << kelp::XMLAttribute(attribute_, value);
    }

private:
    kelp::XMLTagPtr parent_;
    std::string element_;
    std::string attribute_;
};

// A repeated "thumbnail_default" or "fullscreen_default" overrides the earlier one, while each
// "custom_sizes" element appends to the lists already read. Unknown children are ignored.
void ReadOutput(const kelp::XMLTag &output, OptionsImpl::OutputContainer &fields)
{
    fields.path = ReadFolder(output);
    fields.keepInSource = XmlToBool(output.GetAttribute("keep_in_source"));
    for (auto it = output.ChildrenBegin(); it != output.ChildrenEnd(); ++it) {
        const kelp::XMLTag &child = **it;
        const std::string name = child.GetName();
        if (name == "thumbnail_default")
            ReadSizes(child, 5, 640, 0, fields.thumbnail);
        else if (name == "fullscreen_default")
            ReadSizes(child, 10, 4096, 5, fields.fullscreen);
        else if (name == "custom_sizes")
            std::for_each(child.ChildrenBegin(), child.ChildrenEnd(),
                          ReadCustomSizes(fields.thumbnail.custom, fields.fullscreen.custom));
    }
}

void AddSizes(const kelp::XMLTagPtr &output, const char *name, const OptionsImpl::SizeContainer &sizes)
{
    output->AddChild(name) << kelp::XMLAttribute("max", UnsignedToXml(sizes.max))
                           << kelp::XMLAttribute("quality", UnsignedToXml(sizes.quality));
}

// Writes one child per entry, in list order and duplicates included, which matches what
// ReadCustomSizes appends back.
void AddCustomSizes(const kelp::XMLTagPtr &parent, const char *name, const std::vector<unsigned> &sizes)
{
    for (const unsigned size : sizes)
        parent->AddChild(name) << kelp::XMLAttribute("max", UnsignedToXml(size));
}

} // namespace

// settingsPath is set before each attempt, so after a successful read it names the file that was
// read. If no file opens, LocateSettingsFile picks the per-user path. With an empty appDataFolder
// it does nothing, and settingsPath stays at the last location tried.
void OptionsImpl::Load(const std::string &appDataFolder, const std::string &commonAppDataFolder)
{
    const std::string locations[] = {
        kFileName,
        appDataFolder + "/" + kFolderName + "/" + kFileName,
        commonAppDataFolder + "/" + kFolderName + "/" + kFileName,
    };
    for (const auto &location : locations) {
        settingsPath = location;
        // Only a regular file opens: a folder or a FIFO is passed over like any file that cannot be read.
        kelp::xml_ifstream in;
        in.open(location.c_str());
        if (in) {
            Read(in);
            // Comparing addresses picks out the all-users entry. A throwing Read leaves this call
            // before PreferUserFile runs.
            if (&location == &locations[2])
                PreferUserFile(appDataFolder);
            return;
        }
    }
    LocateSettingsFile(appDataFolder);
}

void OptionsImpl::PreferUserFile(const std::string &appDataFolder)
{
    // The all-users path is kept so that it can be restored if the per-user folder cannot be made.
    const std::string shared = settingsPath;
    try {
        LocateSettingsFile(appDataFolder);
    } catch (const XDirectoryError &) {
        settingsPath = shared; // the settings read stay; only their saving place is missing
    }
}

void OptionsImpl::LocateSettingsFile(const std::string &appDataFolder)
{
    if (appDataFolder.empty())
        return;
    const std::string folder = appDataFolder + "/" + kFolderName;
    std::error_code error;
    // A fresh account may not have its configuration folder yet: make the whole path.
    std::filesystem::create_directories(folder, error); // no error when it exists already
    // create_directories with an error_code reports failure through it instead of throwing; the
    // failure is turned into XDirectoryError here.
    if (error)
        throw XDirectoryError();
    settingsPath = folder + "/" + kFileName;
}

void OptionsImpl::Read(std::istream &in)
{
    kelp::XMLTree tree;
    // A null root stands for a document whose root element is not "galvizer_options".
    const kelp::XMLTagPtr root = ParseDocument(in, tree, "galvizer_options");
    if (!root)
        throw XInvalidConfigFile();

    ReadUnsigned(*root, "threads", threads);
    // A file giving threads="0" still yields 1 thread. No upper bound is applied.
    threads = std::max(threads, 1u);
    // Elements are handled in file order. A second "startup_folder" overwrites the first, and a
    // second "folder_history" appends its folders after the earlier ones.
    for (auto it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it) {
        const kelp::XMLTag &child = **it;
        const std::string name = child.GetName();
        if (name == "startup_folder") {
            input.path = ReadFolder(child);
            input.recurse = XmlToBool(child.GetAttribute("recurse"));
            input.uselast = XmlToBool(child.GetAttribute("uselast"));
        } else if (name == "folder_history") {
            ReadUnsigned(child, "max_size", input.maxSize);
            std::for_each(child.ChildrenBegin(), child.ChildrenEnd(), ReadFolderHistory(input.history));
        } else if (name == "output") {
            ReadOutput(child, output);
        }
    }
}

void OptionsImpl::Write(kelp::xml_ofstream &out) const
{
    kelp::XMLTree tree;
    const kelp::XMLTagPtr root = tree.GetRoot();
    root->SetName("galvizer_options");
    root << kelp::XMLAttribute("threads", UnsignedToXml(threads));
    root->AddChild("startup_folder") << kelp::XMLAttribute("path", input.path)
                                     << kelp::XMLAttribute("recurse", BoolToXml(input.recurse))
                                     << kelp::XMLAttribute("uselast", BoolToXml(input.uselast));

    const kelp::XMLTagPtr history = root->AddChild("folder_history")
                                    << kelp::XMLAttribute("max_size", UnsignedToXml(input.maxSize));
    std::for_each(input.history.begin(), input.history.end(), AddTags(history, "folder", "path"));

    const kelp::XMLTagPtr outputTag = root->AddChild("output")
                                      << kelp::XMLAttribute("path", output.path)
                                      << kelp::XMLAttribute("keep_in_source", BoolToXml(output.keepInSource));
    AddSizes(outputTag, "thumbnail_default", output.thumbnail);
    AddSizes(outputTag, "fullscreen_default", output.fullscreen);
    // "custom_sizes" is omitted when both lists are empty; reading the file back gives empty lists
    // either way.
    if (!output.thumbnail.custom.empty() || !output.fullscreen.custom.empty()) {
        const kelp::XMLTagPtr custom = outputTag->AddChild("custom_sizes");
        AddCustomSizes(custom, "thumbnail", output.thumbnail.custom);
        AddCustomSizes(custom, "fullscreen", output.fullscreen.custom);
    }
    out << tree;
}

void OptionsImpl::Save() const
{
    // Write runs inside ReplaceFileSafely, and a false return from it becomes XOutputError.
    if (!ReplaceFileSafely(settingsPath, [this](kelp::xml_ofstream &out) { Write(out); }))
        throw XOutputError();
}
