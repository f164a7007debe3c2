/*
 * Tests the library's text-mode file streams. xml_ofstream writes each line feed as CR LF and can
 * write through a caller's descriptor. xml_ifstream drops every carriage return, stops at byte 26,
 * keeps putback working across a buffer refill and opens only regular files or links to them. The
 * fixture owns one QTemporaryDir per test. readText writes the given bytes there, then reads them
 * back one character at a time and checks that the stream stopped at end-of-file without a bad
 * bit.
 */
#include "kelp/code/xml_ifstream.h"
#include "kelp/code/xml_ofstream.h"

#include "kelp_test_support.h"
#include "tests/support/fifo_guard.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sys/un.h>

using kelp_test::readBytes;
using kelp_test::writeBytes;

namespace {

class TextModeTest : public testing::Test {
protected:
    std::string path(const std::string &name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }

    std::string readText(const std::string &bytes)
    {
        const std::string file = path("in.txt");
        writeBytes(file, bytes);
        kelp::xml_ifstream in;
        in.open(file.c_str());
        EXPECT_TRUE(in.good());
        std::string text;
        for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get())
            text.push_back(static_cast<char>(c));
        EXPECT_TRUE(in.eof());
        EXPECT_FALSE(in.bad());
        return text;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(TextModeTest, WritingTurnsEachLineFeedIntoCrLfOnly)
{
    const std::string file = path("out.txt");
    {
        kelp::xml_ofstream out;
        out.open(file.c_str());
        // A lone CR, byte 26 and NUL pass through unchanged, and only '\n' gains a CR. So "c\r\n"
        // becomes "c\r\r\n", and these 11 bytes become 14.
        out << "a\nb\rc\r\n\n\x1a" << std::string(1, '\0') << "z";
    }
    EXPECT_EQ(readBytes(file), std::string("a\r\nb\rc\r\r\n\r\n\x1a\0z", 14));
}

// Written through a descriptor: the same bytes, at the descriptor's offset, and the descriptor
// stays open for its owner; a refused write shows in the state after close().
TEST_F(TextModeTest, WritingThroughADescriptor)
{
    const std::string file = path("out.txt");
    writeBytes(file, "kept:");
    // O_APPEND places the stream's bytes after the existing "kept:". The descriptor stays with the
    // test, which writes to it and closes it afterwards.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        kelp::xml_ofstream out;
        out.open(fd);
        ASSERT_FALSE(out.fail());
        // 5000 x's, then line feeds around escaped("<"). The file contents below show both the CR
        // LF translation and the "&lt;" escape.
        out << std::string(5000, 'x') << "\na<" << kelp::escaped("<") << "\n";
        out.close();
        EXPECT_FALSE(out.fail());
        // Written after close(), this text never reaches the file, as the final contents show.
        out << "after close";
    }
    EXPECT_EQ(::write(fd, "!", 1), 1) << "the descriptor was closed";
    ::close(fd);
    EXPECT_EQ(readBytes(file), "kept:" + std::string(5000, 'x') + "\r\na<&lt;\r\n!");

    // /dev/full refuses every write for lack of space, so the refused line has to surface as the
    // fail state by the time close() returns.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    kelp::xml_ofstream out;
    out.open(full);
    out << "line\n";
    out.close();
    EXPECT_TRUE(out.fail()) << "a write the device refused went unnoticed";
    ::close(full);

    kelp::xml_ofstream none;
    // -1 is no descriptor at all, so open must set the fail bit.
    none.open(-1);
    EXPECT_TRUE(none.fail());
}

TEST_F(TextModeTest, ReadingDropsEveryCarriageReturn)
{
    // "\r\r\n" becomes a single '\n', and "c\rd" loses its lone CR to become "cd" rather than two
    // lines.
    EXPECT_EQ(readText("a\r\nb\r\r\nc\rd\r"), "a\nb\ncd");
}

TEST_F(TextModeTest, ReadingEndsAtByte26)
{
    // Everything from byte 26 onward is ignored, further lines included, and a file that starts
    // with it reads as empty.
    EXPECT_EQ(readText("ab\r\n\x1a<more/>\r\n"), "ab\n");
    EXPECT_EQ(readText("\x1a"
                       "abc"),
              "");
}

TEST_F(TextModeTest, LongRunsOfCarriageReturnsAreSkipped)
{
    EXPECT_EQ(readText(std::string(10000, '\r') + "x"), "x");
}

TEST_F(TextModeTest, LargeFileReadsWhole)
{
    std::string bytes;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        bytes += "line " + std::to_string(i) + "\r\n";
        expected += "line " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(readText(bytes), expected);
}

TEST_F(TextModeTest, PutbackWorksAcrossARefill)
{
    const std::string file = path("in.txt");
    writeBytes(file, std::string(4096, 'a') + "b");
    kelp::xml_ifstream in;
    in.open(file.c_str());
    std::string first(4096, '\0');
    in.read(first.data(), 4096);
    // After 4096 bytes, peek needs the next byte, so the stream refills. unget must then step back
    // to an 'a' read before that refill.
    EXPECT_EQ(in.peek(), 'b'); // refills past the last 'a'
    in.unget();
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
}

TEST_F(TextModeTest, OpenFailureSetsFailBit)
{
    kelp::xml_ifstream in;
    in.open(path("absent.xml").c_str());
    EXPECT_TRUE(in.fail());
}

TEST_F(TextModeTest, OnlyRegularFilesOpenForReadingAndNothingWaits)
{
    writeBytes(path("plain.xml"), "<a/>");
    ASSERT_TRUE(fifo_guard::MakeFifo(path("fifo.xml")));
    std::filesystem::create_directory(path("folder.xml"));
    std::filesystem::create_symlink(path("plain.xml"), path("link-to-plain.xml"));
    std::filesystem::create_symlink(path("fifo.xml"), path("link-to-fifo.xml"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket.xml");
    // sun_path has a fixed size and must also hold a terminating NUL. address was zeroed, so
    // copying only the characters leaves that NUL in place.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding creates a socket file at the path: an entry that is neither a regular file nor a
    // FIFO.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const struct {
        const char *name;
        bool opens;
    } cases[] = {
        {"plain.xml", true},         {"link-to-plain.xml", true}, {"fifo.xml", false},
        {"link-to-fifo.xml", false}, {"folder.xml", false},       {"socket.xml", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool opened = false;
        std::string text;
        // Opening a FIFO for reading can block while no writer exists. FinishesWithin is given the
        // FIFO's path and must report that the open and the read returned.
        EXPECT_TRUE(fifo_guard::FinishesWithin(path("fifo.xml"), [&] {
            kelp::xml_ifstream in;
            in.open(path(c.name).c_str());
            opened = !in.fail();
            // For a refused file, getline reads nothing from the failed stream, so text must stay
            // empty as well.
            std::getline(in, text);
        }));
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(text, c.opens ? "<a/>" : "");
    }
    ::close(listener);
}
