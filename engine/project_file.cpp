// The project file (".gproj"): how a project is read from and written to it.
#include "engine/project_data_impl.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "engine/safe_save.h"
#include "engine/string_utils.h"
#include "engine/xml_values.h"
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_tree.h"
#include "kelp/code/xml_writer.h"

namespace {

std::string ReadFolder(const kelp::XMLTag &tag)
{
    return AddTrailingBackslash(Trim(tag.GetAttribute("path")));
}

// Texts come back with the line ends the writer put around them, hence the trim.
std::string ReadText(const kelp::XMLTag &tag) { return Trim(tag.GetText()); }

// A caption source this program does not know is read as none: one odd picture should not
// cost the whole album. A number that does not convert still fails the load.
MetadataType ReadCaptionType(const kelp::XMLTag &tag)
{
    const unsigned value = XmlToUnsigned(tag.GetAttribute("metadata"));
    return value <= mdAutodetect ? static_cast<MetadataType>(value) : mdNone;
}

// Turns each accepted child of a "pictures" element into a picture at the end of the list.
class ExtractPictures {
public:
    ExtractPictures(std::vector<PictureRecordPtr> *list, std::string name)
        : list_(list), name_(std::move(name))
    {}
    void operator()(const kelp::XMLTagPtr &tag) const
    {
        if (tag->GetName() != name_)
            return;
        const std::string path = tag->GetAttribute("filename");
        if (path.empty())
            return;
        auto picture = boost::make_shared<PictureRecord>(path);
        picture->included = XmlToBool(tag->GetAttribute("selected"));
        picture->known = true;
        picture->captionType = ReadCaptionType(*tag);
        picture->captions[mdCustom] = ReadText(*tag);
        list_->push_back(std::move(picture));
    }

private:
    std::vector<PictureRecordPtr> *list_;
    std::string name_;
};

// Appends one "pic" element per picture to the "pictures" element.
class AddPicturesToTags {
public:
    explicit AddPicturesToTags(kelp::XMLTagPtr parent) : parent_(std::move(parent)) {}
    void operator()(const PictureRecordPtr &picture) const
    {
        parent_->AddChild("pic") << kelp::XMLAttribute("filename", picture->sourcePath)
                                 << kelp::XMLAttribute("selected", BoolToXml(picture->included))
                                 << kelp::XMLAttribute("metadata", UnsignedToXml(picture->captionType))
                                 << kelp::XMLTextAttr(picture->captions[mdCustom]);
    }

private:
    kelp::XMLTagPtr parent_;
};

} // namespace

void ProjectDataImpl::Load(const std::string &path)
{
    // Only a regular file opens: a folder or a FIFO counts as a file that cannot be opened.
    kelp::xml_ifstream in;
    in.open(path.c_str());
    if (!in)
        return;
    Read(in);
    projectFile = path;
    modified = false;
}

void ProjectDataImpl::Read(std::istream &in)
{
    kelp::XMLTree tree;
    const kelp::XMLTagPtr root = ParseDocument(in, tree, "galvizer_project");
    if (!root)
        throw -1;

    for (auto it = root->ChildrenBegin(); it != root->ChildrenEnd(); ++it) {
        const kelp::XMLTag &child = **it;
        const std::string name = child.GetName();
        if (name == "input") {
            inputFolder = ReadFolder(child);
            recurse = XmlToBool(child.GetAttribute("recurse"));
        } else if (name == "pictures") {
            std::for_each(child.ChildrenBegin(), child.ChildrenEnd(), ExtractPictures(&pictures, "pic"));
        } else if (name == "title") {
            title = ReadText(child);
        } else if (name == "heading") {
            heading = ReadText(child);
        } else if (name == "description") {
            description = ReadText(child);
        } else if (name == "style") {
            style = child.GetAttribute("file");
        } else if (name == "output") {
            outputFolder = ReadFolder(child);
            ReadUnsigned(child, "tnmax", tnMax);
            ReadUnsigned(child, "tnquality", tnQuality);
            ReadUnsigned(child, "fullmax", fullMax);
            ReadUnsigned(child, "fullquality", fullQuality);
        }
    }
}

void ProjectDataImpl::Write(kelp::xml_ofstream &out) const
{
    kelp::XMLTree tree;
    const kelp::XMLTagPtr root = tree.GetRoot();
    root->SetName("galvizer_project");
    root->AddChild("input") << kelp::XMLAttribute("path", inputFolder)
                            << kelp::XMLAttribute("recurse", BoolToXml(recurse));
    if (!pictures.empty())
        std::for_each(pictures.begin(), pictures.end(), AddPicturesToTags(root->AddChild("pictures")));
    root->AddChild("title") << kelp::XMLTextAttr(title);
    root->AddChild("heading") << kelp::XMLTextAttr(heading);
    root->AddChild("description") << kelp::XMLTextAttr(description);
    root->AddChild("style") << kelp::XMLAttribute("file", style);
    root->AddChild("output") << kelp::XMLAttribute("path", outputFolder)
                             << kelp::XMLAttribute("tnmax", UnsignedToXml(tnMax))
                             << kelp::XMLAttribute("tnquality", UnsignedToXml(tnQuality))
                             << kelp::XMLAttribute("fullmax", UnsignedToXml(fullMax))
                             << kelp::XMLAttribute("fullquality", UnsignedToXml(fullQuality));
    out << tree;
}

void ProjectDataImpl::Save(const std::string &path) const
{
    if (!ReplaceFileSafely(path, [this](kelp::xml_ofstream &out) { Write(out); }))
        throw -1;
}
