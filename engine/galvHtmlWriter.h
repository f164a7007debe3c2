// Writes an album's index page and, through it, one page per published picture.
// User-interface thread only; the records are read, never changed.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/picture_record.h"

class GalvHtmlWriterImpl;

// A handle: copies share one writer. The pages are ISO-8859-1 text with CR LF line ends;
// texts (UTF-8 inside the program) are HTML-escaped, characters beyond ISO-8859-1 become
// numeric character references, controls other than tab, CR and LF are left out, and link
// targets are percent-encoded where a browser would otherwise not find the file. Failures
// throw the integer -1.
class GalvHtmlWriter {
public:
    using PictureIterator = std::vector<PictureRecordPtr>::const_iterator;

    // Makes sure the index page can be written: an existing file (or link) holds its name, else
    // it is created empty (never through a link). Throws -1 when it cannot; errno says why.
    explicit GalvHtmlWriter(const std::string &indexPath);
    // The last copy removes every page it created empty that was not then written whole: no
    // empty page is left, not even after a Write that threw.
    ~GalvHtmlWriter();

    // Publishes the pictures of [first, last) that are selected, were processed without error
    // and whose page can be created, in order, each with its own page in the index page's
    // folder. Call once.
    // Throws -1 before writing anything when the range is empty, and after writing all it
    // could when the index page or any picture page could not be written completely.
    void Write(const std::string &title, const std::string &heading, const std::string &description,
               PictureIterator first, PictureIterator last, int thumbBound);
    // After Write: whether the index page was written whole (it may have been when a picture
    // page was not).
    bool IndexWritten() const;
    // The errno of the first page Write could not write whole; 0 when it wrote every page.
    int Error() const;

private:
    boost::shared_ptr<GalvHtmlWriterImpl> impl;
};
