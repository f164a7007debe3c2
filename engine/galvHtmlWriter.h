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

    // Creates the index page, empty, as a new file (WriteNewFile); throws -1 when it cannot.
    explicit GalvHtmlWriter(const std::string &indexPath);
    ~GalvHtmlWriter();

    // Publishes the pictures of [first, last) that are selected, were processed without error
    // and whose page can be created, in order, each with its own page in the index page's
    // folder. Call once.
    // Throws -1 before writing anything when the range is empty, and after writing all it
    // could when the index page or any picture page could not be written completely.
    void Write(const std::string &title, const std::string &heading, const std::string &description,
               PictureIterator first, PictureIterator last, int thumbBound);

private:
    boost::shared_ptr<GalvHtmlWriterImpl> impl;
};
