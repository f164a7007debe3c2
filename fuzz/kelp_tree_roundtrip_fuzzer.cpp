// A parsed tree written out and parsed again must come back as the same tree, apart from the
// line ends the writer puts around every text.
#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_parser.h"
#include "kelp/code/xml_writer.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One file for every run, removed at exit.
struct ScratchFile {
    ScratchFile()
    {
        char name[] = "/tmp/kelp_roundtrip_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        path = name;
    }
    ~ScratchFile() { unlink(path.c_str()); }
    std::string path;
};

const std::string &scratchFile()
{
    static const ScratchFile file;
    return file.path;
}

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "round trip: %s\n", why);
    std::abort();
}

// What a child list reads back as: elements stay, and each run of adjacent text nodes
// t1..tk becomes the one text "\n" t1 "\n" ... tk "\n".
std::vector<std::pair<kelp::XMLTagPtr, std::string>> expectedChildren(const kelp::XMLTag &tag)
{
    std::vector<std::pair<kelp::XMLTagPtr, std::string>> result;
    bool inTextRun = false;
    for (auto child = tag.ChildrenBegin(); child != tag.ChildrenEnd(); ++child) {
        if ((*child)->IsTextNode()) {
            if (!inTextRun)
                result.emplace_back(kelp::XMLTagPtr(), "\n");
            result.back().second += (*child)->GetText() + "\n";
            inTextRun = true;
        } else {
            result.emplace_back(*child, std::string());
            inTextRun = false;
        }
    }
    return result;
}

void compareTrees(const kelp::XMLTagPtr &original, const kelp::XMLTagPtr &readBack)
{
    std::vector<std::pair<kelp::XMLTagPtr, kelp::XMLTagPtr>> pending{{original, readBack}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->GetName() != b->GetName())
            fail("names differ");
        if (kelp::AttributeList(a->AttributesBegin(), a->AttributesEnd())
            != kelp::AttributeList(b->AttributesBegin(), b->AttributesEnd()))
            fail("attributes differ");
        const auto expected = expectedChildren(*a);
        const std::vector<kelp::XMLTagPtr> actual(b->ChildrenBegin(), b->ChildrenEnd());
        if (expected.size() != actual.size())
            fail("child counts differ");
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i].first) {
                if (actual[i]->IsTextNode())
                    fail("element read back as text");
                pending.emplace_back(expected[i].first, actual[i]);
            } else if (!actual[i]->IsTextNode() || actual[i]->GetText() != expected[i].second) {
                fail("texts differ");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The input as a text-mode file would deliver it.
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 26; ++i)
        if (data[i] != '\r')
            text.push_back(static_cast<char>(data[i]));

    kelp::XMLTree original;
    try {
        std::istringstream in(text);
        kelp::XMLParser().Parse(&original, in);
    } catch (const kelp::XMLException &) {
        return 0;
    }
    if (original.GetRoot()->GetName().empty())
        return 0; // no element: the unnamed root is written as "< />", which is not meant to parse

    {
        kelp::xml_ofstream out;
        out.open(scratchFile().c_str());
        out << original;
        out.close();
        if (!out.good())
            fail("write failed");
    }
    kelp::XMLTree readBack;
    try {
        kelp::xml_ifstream in;
        in.open(scratchFile().c_str());
        kelp::XMLParser().Parse(&readBack, in);
    } catch (const kelp::XMLException &) {
        fail("written tree does not parse");
    }
    compareTrees(original.GetRoot(), readBack.GetRoot());
    return 0;
}
