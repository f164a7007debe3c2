#include "engine/galvHtmlWriter.h"

#include <cerrno>
#include <cstdint>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/safe_save.h"
#include "engine/string_utils.h"

namespace {

// The fixed texts of both kinds of page. Pages are text files written with CR LF line ends,
// so every line feed below is spelt "\r\n".
struct PageTexts {
    const std::string doctypeLine = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">";
    const std::string metaContentType =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">";
    const std::string metaGenerator = "<meta name=\"generator\" content=\"Galvizer\">";
    const std::string metaRobots = "<meta name=\"robots\" content=\"noindex,nofollow\">";
    const std::string styleOpen = "<style type=\"text/css\">";
    const std::string styleClose = "</style>";
    const std::string stackableRule = "div.pgx_stackable { width: 100%; }";
    const std::string thumbnailRule =
        "div.pgx_thumbnail { text-align:center; margin:8px; padding:8px; border-style:solid; "
        "border-width:1px; border-color:rgb(127,127,127); }";
    const std::string thumbnailImageRule =
        "div.pgx_thumbnail img { float:top; border-style:solid; border-width:1px; "
        "border-color:rgb(127,127,127); }";
    const std::string containerRuleHead =
        "div.pgx_container { margin:8px; padding:8px; border-style:solid; border-width:1px; "
        "border-color:rgb(127,127,127);";
    const std::string containerImageRule = "div.pgx_container img { border-style:solid; border-width:1px; "
                                           "border-color:rgb(127,127,127);  }";
    const std::string metaLines = metaContentType + "\r\n" + metaGenerator + "\r\n" + metaRobots + "\r\n";
};

const PageTexts &Texts()
{
    static const PageTexts texts;
    return texts;
}

// Controls other than tab, line feed and carriage return are not characters an HTML page may hold.
bool IsForbiddenControl(std::uint32_t c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

// Appends one character (a code point) of a text: markup characters as entities, a line feed
// as CR LF, ISO-8859-1 as its byte, anything beyond as a reference: U+20AC gives "&#8364;".
// A forbidden control is left out.
void AppendCharacter(std::string &out, std::uint32_t c)
{
    if (IsForbiddenControl(c))
        return;
    switch (c) {
    case '&':
        out += "&amp;";
        return;
    case '<':
        out += "&lt;";
        return;
    case '>':
        out += "&gt;";
        return;
    case '"':
        out += "&quot;";
        return;
    case '\n':
        out += "\r\n";
        return;
    default:
        break;
    }
    if (c <= 0xFF) {
        out += static_cast<char>(c);
    } else {
        out += "&#";
        out += std::to_string(c);
        out += ';';
    }
}

// Appends a text of the project or a picture. A byte that is not part of well-formed UTF-8
// is taken as the Windows-1252 character of that value, as metadata texts are read.
void AppendText(std::string &out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c;
        std::size_t length = DecodeUtf8(text, i, c);
        if (length == 0) {
            c = Windows1252Character(b);
            length = 1;
        }
        AppendCharacter(out, c);
        i += length;
    }
}

// Appends a link target (a file name as it is on disk, in UTF-8 bytes). Bytes a browser would
// not hand back unchanged are percent-encoded: non-ASCII bytes (an ISO-8859-1 page cannot
// carry them), controls, the blank, and "%", "#", "?", which a URL reads as an escape,
// a fragment and a query, and "\", which browsers read as "/" in file: and http: addresses.
// "été.jpg" gives "%C3%A9t%C3%A9.jpg", "a#1.jpg" gives "a%231.jpg", "a\b.jpg" gives "a%5Cb.jpg".
// A ":" needs nothing: every name starts "page_", "images/", "thumbnails/" or "index", so no
// link can be read as a scheme.
void AppendLink(std::string &out, std::string_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : name) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F || b == '%' || b == '#' || b == '?' || b == '\\') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        } else {
            AppendCharacter(out, b);
        }
    }
}

// The caption index a picture shows: its caption type, with autodetect resolved to the first
// of comment, EXIF and IPTC that is not empty (0 when all are). An unknown type shows nothing.
int CaptionIndex(const PictureRecord &picture)
{
    if (picture.captionType == mdAutodetect) {
        for (int i : {mdComment, mdExif, mdIptc})
            if (!picture.captions[i].empty())
                return i;
        return mdNone;
    }
    return picture.captionType < mdAutodetect ? picture.captionType : mdNone;
}

} // namespace

class GalvHtmlWriterImpl {
public:
    explicit GalvHtmlWriterImpl(const std::string &path) : indexPath(path)
    {
        if (!Reserve(indexPath))
            throw -1;
    }

    // A name still held by the empty file Reserve made goes again: no empty page is left.
    ~GalvHtmlWriterImpl()
    {
        for (const Reserved &name : reserved) {
            struct stat now {};
            if (::lstat(name.path.c_str(), &now) == 0 && now.st_dev == name.device && now.st_ino == name.inode
                && now.st_size == 0)
                ::unlink(name.path.c_str());
        }
    }

    bool IndexWritten() const { return indexWritten; }
    int Error() const { return error; }

    void Write(const std::string &title, const std::string &heading, const std::string &description,
               GalvHtmlWriter::PictureIterator first, GalvHtmlWriter::PictureIterator last, int thumbBound)
    {
        if (first == last)
            throw -1;
        BuildNavList(first, last, PathFolder(indexPath));
        std::string page = Texts().doctypeLine + "\r\n<html>\r\n\r\n";
        WriteHead(page, title, thumbBound);
        WriteBody(page, heading, description);
        page += "</html>\r\n";
        indexWritten = WriteFile(indexPath, page);
        if (!indexWritten || pageFailed)
            throw -1;
    }

private:
    // A picture whose page cannot be created (a folder in the way, a name too long for the file
    // system) is not published either, so that no page links a page that is not there.
    void BuildNavList(GalvHtmlWriter::PictureIterator first, GalvHtmlWriter::PictureIterator last,
                      const std::string &folder)
    {
        navList = "<ul id=\"pgx_navlist\">\r\n";
        int n = 0;
        for (auto it = first; it != last; ++it) {
            const PictureRecord &picture = **it;
            if (!picture.processedOk || !picture.IsSelected())
                continue;
            if (!Reserve(folder + picture.pageName)) {
                NoteFailure();
                continue;
            }
            published.push_back(*it);
            NavListItem(picture, n++);
            navList += "\r\n";
        }
        navList += "</ul>\r\n\r\n";
    }

    void NavListItem(const PictureRecord &picture, int n)
    {
        navList += "<li><a href=\"";
        AppendLink(navList, picture.pageName);
        navList += "\">";
        navList += std::to_string(n);
        navList += "</a></li>";
    }

    static void WriteHead(std::string &out, const std::string &title, int thumbBound)
    {
        const PageTexts &t = Texts();
        const std::string box = std::to_string(static_cast<long long>(thumbBound) + 40);
        out += "<head>\r\n";
        if (!title.empty()) {
            out += "<title>";
            AppendText(out, title);
            out += "</title>\r\n";
        }
        out += t.metaLines;
        out += t.styleOpen + "\r\n<!--\r\n";
        out += "@import url(\"galvizer.css\");\r\n";
        out += t.stackableRule + "\r\n";
        out += "div.pgx_tnbox { float:left; height:" + box + "; width:" + box + "; margin:0; padding:0; }"
               + t.thumbnailRule + "\r\n";
        out += t.thumbnailImageRule + "\r\n";
        out += "//-->\r\n" + t.styleClose + "\r\n";
        out += "</head>\r\n\r\n";
    }

    void WriteBody(std::string &out, const std::string &heading, const std::string &description)
    {
        out += "<body>\r\n<div class=\"pgx_stackable\">\r\n  <h1>";
        AppendText(out, heading);
        out += "</h1>\r\n\r\n  <p>";
        AppendText(out, description);
        out += "</p>\r\n</div>\r\n\r\n";
        const std::string folder = PathFolder(indexPath);
        for (std::size_t i = 0; i < published.size(); ++i) {
            const PictureRecord &picture = *published[i];
            const int caption = CaptionIndex(picture);
            out += "<div class=\"pgx_tnbox\"><div class=\"pgx_thumbnail\">\r\n  <a href=\"";
            AppendLink(out, picture.pageName);
            out += "\"><img src=\"";
            AppendLink(out, picture.thumbName);
            out += "\" width=\"" + std::to_string(picture.thumbWidth) + "\" height=\""
                   + std::to_string(picture.thumbHeight) + "\" alt=\"";
            if (caption != mdNone)
                AppendText(out, picture.captions[caption]);
            out += "\"></a>\r\n</div></div>\r\n\r\n";
            WritePicturePage(i, folder, caption);
        }
        out += "\r\n</body>\r\n\r\n";
    }

    void WritePicturePage(std::size_t current, const std::string &folder, int caption)
    {
        const PageTexts &t = Texts();
        const PictureRecord &picture = *published[current];
        pageBuffer.clear();
        pageBuffer += t.doctypeLine + "\r\n<html>\r\n\r\n<head>\r\n";
        pageBuffer += t.metaLines;
        pageBuffer += t.styleOpen + "\r\n<!--\r\n@import url(\"galvizer.css\");\r\n";
        pageBuffer += t.containerRuleHead + "width:"
                      + std::to_string(static_cast<std::uint64_t>(picture.fullWidth) + 40) + "px; }\r\n";
        pageBuffer += t.containerImageRule + "\r\n";
        pageBuffer += "//-->\r\n" + t.styleClose + "\r\n</head>\r\n\r\n<body>\r\n";
        pageBuffer += "<div align=\"center\"><div class=\"pgx_container\">\r\n  <img src=\"";
        AppendLink(pageBuffer, picture.imageName);
        pageBuffer += "\" width=\"" + std::to_string(picture.fullWidth) + "\" height=\""
                      + std::to_string(picture.fullHeight) + "\" alt=\"\">\r\n";
        if (caption != mdNone) {
            pageBuffer += "<p>";
            AppendText(pageBuffer, picture.captions[caption]);
            pageBuffer += "</p>\r\n";
        }
        pageBuffer += "</div></div>\r\n\r\n<ul id=\"pgx_navigation\">\r\n";
        if (current > 0) {
            pageBuffer += "<li class=\"left\"><a href=\"";
            AppendLink(pageBuffer, published[current - 1]->pageName);
            pageBuffer += "\"><< Back</a></li>\r\n";
        }
        pageBuffer += "<li class=\"left\"><a href=\"";
        AppendLink(pageBuffer, PathFileName(indexPath));
        pageBuffer += "\">Index</a></li>\r\n";
        if (current + 1 < published.size()) {
            pageBuffer += "<li class=\"right\"><a href=\"";
            AppendLink(pageBuffer, published[current + 1]->pageName);
            pageBuffer += "\">Next >></a></li>\r\n";
        }
        pageBuffer += "</ul><br>\r\n";
        pageBuffer += navList;
        pageBuffer += "</body>\r\n</html>\r\n";

        if (!WriteFile(folder + picture.pageName, pageBuffer))
            NoteFailure();
    }

    // Makes sure a page can be written under the name: something a page replaces whole (a file,
    // a link) holds it already; else a new, empty file is made to hold it (O_EXCL: never through
    // a link), and removed again unless the page is written. False, errno saying why, when the
    // name cannot take a page (a folder in the way, a name too long for the file system).
    bool Reserve(const std::string &path)
    {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
                return true;
            errno = S_ISDIR(info.st_mode) ? EISDIR : EEXIST;
            return false;
        }
        if (errno != ENOENT)
            return false;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        const bool known = ::fstat(fd, &info) == 0;
        ::close(fd);
        if (known)
            reserved.push_back({path, info.st_dev, info.st_ino});
        return true;
    }

    // Writes a whole page in one go, as a new file (a link in its place is replaced, not written
    // through); answers whether every byte reached the file.
    bool WriteFile(const std::string &path, const std::string &page)
    {
        if (WriteNewFile(path, [&page](int fd) { return WriteWhole(fd, page); }))
            return true;
        if (error == 0)
            error = errno;
        return false;
    }

    // A picture page is missing: Write throws once it has written all it can.
    void NoteFailure()
    {
        if (error == 0)
            error = errno;
        pageFailed = true;
    }

    struct Reserved {
        std::string path;
        dev_t device;
        ino_t inode;
    };

    std::string indexPath;
    std::vector<PictureRecordPtr> published;
    std::string navList;
    std::string pageBuffer;  // the picture page being written, reused
    bool pageFailed = false; // a picture page could not be written completely
    bool indexWritten = false;
    int error = 0;                  // errno of the first page that could not be written
    std::vector<Reserved> reserved; // the empty files made to hold names
};

GalvHtmlWriter::GalvHtmlWriter(const std::string &indexPath) : impl(new GalvHtmlWriterImpl(indexPath)) {}

GalvHtmlWriter::~GalvHtmlWriter() = default;

bool GalvHtmlWriter::IndexWritten() const { return impl->IndexWritten(); }

int GalvHtmlWriter::Error() const { return impl->Error(); }

void GalvHtmlWriter::Write(const std::string &title, const std::string &heading,
                           const std::string &description, PictureIterator first, PictureIterator last,
                           int thumbBound)
{
    impl->Write(title, heading, description, first, last, thumbBound);
}
