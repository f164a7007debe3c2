/*
 * Drives XMLParser over input held in memory and checks what it reports. For well-formed input it
 * checks the list of handler events. For malformed input it checks the exception type and its
 * position or tag names. It also covers read errors, handler exceptions, a null handler and a
 * stream that has already failed. parse() uses a fresh EventRecorder and parser on each call, so
 * table rows share no state, and each parameterized test is named after its row's description.
 */
#include "kelp/code/xml_exceptions.h"
#include "kelp/code/xml_parser.h"

#include "kelp_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <stdexcept>

using kelp_test::EventRecorder;
using Events = std::vector<std::string>;

namespace {

// Returns the recorded event lines. An exception from Parse passes straight to the caller, which
// the fault tests rely on.
Events parse(const std::string &input)
{
    EventRecorder recorder;
    std::istringstream in(input);
    kelp::XMLParser parser;
    parser.Parse(&recorder, in);
    return recorder.events;
}

struct EventRow {
    const char *description;
    std::string input;
    Events expected;
};

// gtest calls PrintTo to show a parameter in failure output; printing only the description keeps
// long inputs out of the message.
void PrintTo(const EventRow &row, std::ostream *out) { *out << row.description; }

class ParserEventTest : public testing::TestWithParam<EventRow> {};

} // namespace

TEST_P(ParserEventTest, ReportsTheseEvents) { EXPECT_EQ(parse(GetParam().input), GetParam().expected); }

// Text between tags, line feeds included, is an event of its own. Only the five named entities are
// decoded, once and case-sensitively, so "&amp;lt;" ends as "&lt;", while "&nbsp;", numeric
// references and broken names stay as written. Bytes above 127 pass through, and duplicate
// attributes keep their order. Comments and DOCTYPE vanish and CDATA is reported raw; "--->" does
// not close a comment and "]]]>" does not close CDATA. Input ending inside the first start tag
// gives no events and no exception, and text after the last element is not reported.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParserEventTest,
    testing::Values(
        EventRow{"empty_input", "", {}},
        EventRow{"writer_output",
                 "<?xml version=\"1.0\" ?>\n<r a=\"true\">\n<c />\n<d>\nx &amp; y\n</d>\n</r>\n",
                 {"pi xml version=1.0", "text \n", "start r a=true", "text \n", "start c", "end c", "text \n",
                  "start d", "text \nx & y\n", "end d", "text \n", "end r"}},
        EventRow{"empty_element_no_space", "<a/>", {"start a", "end a"}},
        EventRow{"empty_element_with_space", "<a />", {"start a", "end a"}},
        EventRow{"empty_element_with_attribute", "<a b=\"1\"/>", {"start a b=1", "end a"}},
        EventRow{"five_entities_in_text",
                 "<a>&lt;&gt;&amp;&apos;&quot;</a>",
                 {"start a", "text <>&'\"", "end a"}},
        EventRow{"five_entities_in_value",
                 "<a v=\"&lt;&gt;&amp;&apos;&quot;\"/>",
                 {"start a v=<>&'\"", "end a"}},
        EventRow{"decoded_ampersand_starts_nothing",
                 "<a v=\"&amp;lt;\">&amp;lt;</a>",
                 {"start a v=&lt;", "text &lt;", "end a"}},
        EventRow{"other_references_stay",
                 "<a>&nbsp;&#60;&#x3C;& x</a>",
                 {"start a", "text &nbsp;&#60;&#x3C;& x", "end a"}},
        EventRow{"reference_broken_by_whitespace",
                 "<a v=\"&am p;\">&l\tt;</a>",
                 {"start a v=&am p;", "text &l\tt;", "end a"}},
        EventRow{"entity_case_matters", "<a>&LT;&Amp;</a>", {"start a", "text &LT;&Amp;", "end a"}},
        EventRow{"high_bytes_in_text_and_value",
                 "<a v=\"\xE9\">\xFC\x80</a>",
                 {"start a v=\xE9", "text \xFC\x80", "end a"}},
        EventRow{"value_holds_brackets_and_line_feed", "<a v=\"<b>\n\"/>", {"start a v=<b>\n", "end a"}},
        EventRow{"duplicate_attributes_in_order",
                 "<a x=\"1\" y=\"2\" x=\"3\"/>",
                 {"start a x=1 y=2 x=3", "end a"}},
        EventRow{"attributes_split_by_line_feeds",
                 "<a\nx=\"1\"\n\ty=\"2\"\n>\n</a>",
                 {"start a x=1 y=2", "text \n", "end a"}},
        EventRow{"comment_skipped", "<a><!-- <b> & --></a>", {"start a", "end a"}},
        EventRow{"comment_not_closed_by_three_hyphens",
                 "<a><!-- x --->y-->z</a>",
                 {"start a", "text z", "end a"}},
        EventRow{"cdata_reported_raw", "<a><![CDATA[<&amp;]]></a>", {"start a", "cdata <&amp;", "end a"}},
        EventRow{"cdata_not_closed_by_three_brackets",
                 "<a><![CDATA[x]]]>y]]></a>",
                 {"start a", "cdata x]]]>y", "end a"}},
        EventRow{"cdata_empty", "<a><![CDATA[]]></a>", {"start a", "cdata ", "end a"}},
        EventRow{"text_split_by_cdata",
                 "<a>x<![CDATA[c]]>y</a>",
                 {"start a", "text x", "cdata c", "text y", "end a"}},
        EventRow{"doctype_skipped", "<!DOCTYPE r><r/>", {"start r", "end r"}},
        EventRow{"two_top_level_elements", "<a/><b></b>", {"start a", "end a", "start b", "end b"}},
        EventRow{"text_outside_the_root",
                 "<r/>tail<x/>",
                 {"start r", "end r", "text tail", "start x", "end x"}},
        EventRow{"ends_inside_first_start_tag", "<abc", {}},
        EventRow{"ends_inside_first_attribute_list", "<abc x=\"1\"", {}},
        EventRow{"letter_after_value_joins_the_name", "<a b=\"1\"c></ac>", {"start ac b=1", "end ac"}},
        EventRow{"processing_instruction_with_attributes",
                 "<?pi a=\"1\" b=\"2\"?><r/>",
                 {"pi pi a=1 b=2", "start r", "end r"}},
        EventRow{"lone_question_mark_dropped", "<?ab?c?><r/>", {"pi abc", "start r", "end r"}},
        EventRow{"empty_processing_instruction", "<?\?>", {"pi "}},
        EventRow{"trailing_text_not_reported", "<r/>\nend", {"start r", "end r"}},
        EventRow{"name_characters",
                 "<_a.b-c:d9 _x.y-z:w=\"v\"/>",
                 {"start _a.b-c:d9 _x.y-z:w=v", "end _a.b-c:d9"}}),
    [](const testing::TestParamInfo<EventRow> &info) { return std::string(info.param.description); });

namespace {

// One value per exception type a fault row can expect; the test checks the thrown type against the
// row's value.
enum class Fault { IllegalChar, EmptyTag, UnknownDirective, Nesting, UnexpectedEOF };

// Only the fields of the row's fault are compared. Illegal characters check line, column and
// character; unknown directives check line and column; nesting errors check the two tag names.
// Nesting rows fill the position fields with zeros to reach the names.
struct FaultRow {
    const char *description;
    std::string input;
    Fault fault;
    std::size_t line = 0; // for faults with a position
    std::size_t column = 0;
    char character = 0;        // for IllegalChar
    std::string openName = {}; // for Nesting
    std::string endName = {};
};

void PrintTo(const FaultRow &row, std::ostream *out) { *out << row.description; }

class ParserFaultTest : public testing::TestWithParam<FaultRow> {};

} // namespace

TEST_P(ParserFaultTest, ThrowsThisFaultAtThisPosition)
{
    // Each catch checks that its type matches the row's fault and compares the fields that type
    // carries. An exception of any other type escapes and fails the test.
    const FaultRow &row = GetParam();
    try {
        parse(row.input);
        FAIL() << "no exception";
    } catch (const kelp::XIllegalChar &e) {
        EXPECT_EQ(row.fault, Fault::IllegalChar);
        EXPECT_EQ(e.line, row.line);
        EXPECT_EQ(e.column, row.column);
        EXPECT_EQ(e.character, row.character);
    } catch (const kelp::XEmptyTag &) {
        EXPECT_EQ(row.fault, Fault::EmptyTag);
    } catch (const kelp::XUnknownDirective &e) {
        EXPECT_EQ(row.fault, Fault::UnknownDirective);
        EXPECT_EQ(e.line, row.line);
        EXPECT_EQ(e.column, row.column);
    } catch (const kelp::XNestingError &e) {
        EXPECT_EQ(row.fault, Fault::Nesting);
        EXPECT_EQ(e.openName, row.openName);
        EXPECT_EQ(e.endName, row.endName);
    } catch (const kelp::XUnexpectedEOF &) {
        EXPECT_EQ(row.fault, Fault::UnexpectedEOF);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParserFaultTest,
    testing::Values(
        FaultRow{"leading_space", " <a/>", Fault::IllegalChar, 0, 1, ' '},
        FaultRow{"leading_byte_order_mark", "\xEF\xBB\xBF<a/>", Fault::IllegalChar, 0, 1, '\xEF'},
        FaultRow{"leading_line_feed", "\n<a/>", Fault::IllegalChar, 1, 0, '\n'},
        FaultRow{"leading_text", "x", Fault::IllegalChar, 0, 1, 'x'},
        FaultRow{"space_after_tag_open", "<a>< b/></a>", Fault::IllegalChar, 0, 5, ' '},
        FaultRow{"digit_starts_a_name", "<1a/>", Fault::IllegalChar, 0, 2, '1'},
        FaultRow{"bad_character_in_name", "<a!>", Fault::IllegalChar, 0, 3, '!'},
        FaultRow{"high_byte_in_element_name", "<a\xE9/>", Fault::IllegalChar, 0, 3, '\xE9'},
        FaultRow{"high_byte_in_attribute_name", "<a b\xE9=\"1\"/>", Fault::IllegalChar, 0, 5, '\xE9'},
        FaultRow{"space_between_slash_and_close", "<a/ >", Fault::IllegalChar, 0, 4, ' '},
        FaultRow{"space_in_end_tag", "<a></a >", Fault::IllegalChar, 0, 7, ' '},
        FaultRow{"value_in_apostrophes", "<a b='1'/>", Fault::IllegalChar, 0, 6, '\''},
        FaultRow{"space_before_equals", "<a b =\"1\"/>", Fault::IllegalChar, 0, 5, ' '},
        FaultRow{"space_after_equals", "<a b= \"1\"/>", Fault::IllegalChar, 0, 6, ' '},
        FaultRow{"attribute_without_value", "<a b/>", Fault::IllegalChar, 0, 5, '/'},
        FaultRow{"attribute_starts_with_equals", "<a =\"1\">", Fault::IllegalChar, 0, 4, '='},
        FaultRow{"line_feed_in_attribute_name", "<a b\n=\"1\"/>", Fault::IllegalChar, 1, 0, '\n'},
        FaultRow{"pushed_back_character_keeps_its_column", "<a b=\"1\"!>", Fault::IllegalChar, 0, 9, '!'},
        FaultRow{"position_on_a_later_line", "<a>\n\n  <b c='x'/></a>", Fault::IllegalChar, 2, 8, '\''},
        FaultRow{"hyphen_in_processing_instruction_target", "<?x-y?>", Fault::IllegalChar, 0, 4, '-'},
        FaultRow{"slash_in_processing_instruction", "<?x a=\"1\"/>", Fault::IllegalChar, 0, 10, '/'},
        FaultRow{"unknown_directive", "<!x>", Fault::UnknownDirective, 0, 3},
        FaultRow{"doctype_in_lower_case", "<!doctype r><r/>", Fault::UnknownDirective, 0, 3},
        FaultRow{"directive_breaks_off_late", "<!DOCTYPX r>", Fault::UnknownDirective, 0, 9},
        FaultRow{"single_hyphen_comment", "<!-x-->", Fault::UnknownDirective, 0, 4},
        FaultRow{"end_tag_differs", "<a></b>", Fault::Nesting, 0, 0, 0, "a", "b"},
        FaultRow{"end_tag_of_outer_element", "<a><b></a>", Fault::Nesting, 0, 0, 0, "b", "a"},
        FaultRow{"slash_then_more_name", "<a/b>", Fault::Nesting, 0, 0, 0, "a", "ab"},
        FaultRow{"end_tag_with_nothing_open", "</a>", Fault::Nesting, 0, 0, 0, "", "a"},
        FaultRow{"second_end_tag_after_the_root", "<a></a></a>", Fault::Nesting, 0, 0, 0, "", "a"},
        FaultRow{"empty_end_tag_with_nothing_open", "<a/></>", Fault::Nesting, 0, 0, 0, "", ""},
        FaultRow{"ends_inside_the_root", "<a>text", Fault::UnexpectedEOF},
        FaultRow{"ends_inside_a_child", "<a><b></b><c>", Fault::UnexpectedEOF},
        FaultRow{"ends_inside_a_comment", "<a><!-- x", Fault::UnexpectedEOF}),
    [](const testing::TestParamInfo<FaultRow> &info) { return std::string(info.param.description); });

TEST(XMLParser, NullHandlerThrowsBeforeReading)
{
    std::istringstream in("<a/>");
    kelp::XMLParser parser;
    // The null check comes before any read, so the stream's first character is still '<'.
    EXPECT_THROW(parser.Parse(nullptr, in), kelp::XNullHandler);
    EXPECT_EQ(in.get(), '<');
}

TEST(XMLParser, StreamAlreadyFailedThrowsIOFailure)
{
    std::istringstream in("<a/>");
    // For a stream already in the fail state, XIOFailure is thrown before anything is reported.
    in.setstate(std::ios::failbit);
    EventRecorder recorder;
    kelp::XMLParser parser;
    EXPECT_THROW(parser.Parse(&recorder, in), kelp::XIOFailure);
    EXPECT_TRUE(recorder.events.empty());
}

namespace {

// Delivers its text, then fails as a broken disk would.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string text) : text_(std::move(text))
    {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // The whole text is the initial get area, so underflow runs only once that text is used up,
    // and it then throws as a failing read would.
    int_type underflow() override { throw std::runtime_error("read error"); }

private:
    std::string text_;
};

} // namespace

TEST(XMLParser, ReadErrorThrowsIOFailureAfterTheEventsSoFar)
{
    FailingBuffer buffer("<a><b/>");
    std::istream in(&buffer);
    EventRecorder recorder;
    kelp::XMLParser parser;
    EXPECT_THROW(parser.Parse(&recorder, in), kelp::XIOFailure);
    // Events already delivered stay delivered: 'start a' and the empty element b arrive before the
    // read fails, and no 'end a' is made up.
    EXPECT_EQ(recorder.events, (Events{"start a", "start b", "end b"}));
}

namespace {

class ThrowingHandler : public EventRecorder {
public:
    void StartElement(const std::string &name, const kelp::AttributeList &attributes) override
    {
        EventRecorder::StartElement(name, attributes);
        // Recording first lets the test see the element whose start threw.
        if (name == "stop")
            throw 42;
    }
};

} // namespace

TEST(XMLParser, HandlerExceptionsPassThrough)
{
    std::istringstream in("<a><stop/></a>");
    ThrowingHandler handler;
    kelp::XMLParser parser;
    try {
        parser.Parse(&handler, in);
        FAIL() << "no exception";
    } catch (int value) {
        EXPECT_EQ(value, 42);
    }
    // The int leaves Parse unchanged rather than wrapped in a library exception, and nothing after
    // 'start stop' is reported, not even its end.
    EXPECT_EQ(handler.events, (Events{"start a", "start stop"}));
}

TEST(XMLParser, SecondParseContinuesWhereTheFirstStopped)
{
    EventRecorder recorder;
    kelp::XMLParser parser;
    std::istringstream first("<a>te");
    EXPECT_THROW(parser.Parse(&recorder, first), kelp::XUnexpectedEOF);
    std::istringstream second("xt</a>");
    // The parser keeps its open elements and unfinished text between calls. "te" and "xt" join
    // into one text event, and "</a>" closes the element opened in the first call.
    parser.Parse(&recorder, second);
    EXPECT_EQ(recorder.events, (Events{"start a", "text text", "end a"}));
}

TEST(XMLParser, PositionsCountLinesFromZeroAndColumnsFromOne)
{
    // The second line holds "ab<" then the bad character at column 4; a line feed is column 0.
    try {
        parse("<r>\nab<=</r>");
        FAIL() << "no exception";
    } catch (const kelp::XIllegalChar &e) {
        EXPECT_EQ(e.line, 1U);
        EXPECT_EQ(e.column, 4U);
        EXPECT_EQ(e.character, '=');
    }
}

TEST(XMLParser, ExceptionsShareTheLibraryRoot)
{
    // An unclosed document throws an XMLException. The illegal leading blank and the unknown
    // directive "<!?" both throw something caught as XMLExceptionAt.
    EXPECT_THROW(parse("<a>"), kelp::XMLException);
    EXPECT_THROW(parse(" "), kelp::XMLExceptionAt);
    EXPECT_THROW(parse("<!?"), kelp::XMLExceptionAt);
}

namespace {

// "<a", then `blanks` blanks, then "!": a line longer than any int can count, made as it is read.
class LongLineBuffer : public std::streambuf {
public:
    // The get area starts as "<a". Later refills supply up to one chunk of blanks each, so the
    // whole line is never held in memory.
    explicit LongLineBuffer(std::uint64_t blanks) : left_(blanks)
    {
        chunk_.fill(' ');
        chunk_[0] = '<';
        chunk_[1] = 'a';
        setg(chunk_.data(), chunk_.data(), chunk_.data() + 2);
    }

protected:
    int_type underflow() override
    {
        if (done_)
            return traits_type::eof();
        chunk_.fill(' ');
        // Each refill hands out at most 1 << 20 blanks. Once none are left, a single '!' is given,
        // and done_ makes the next refill report end of file.
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left_, chunk_.size()));
        left_ -= size;
        if (size == 0) {
            chunk_[0] = '!';
            done_ = true;
            setg(chunk_.data(), chunk_.data(), chunk_.data() + 1);
        } else {
            setg(chunk_.data(), chunk_.data(), chunk_.data() + size);
        }
        // underflow must return the next character without consuming it, and gptr() points at the
        // start of the new get area.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::array<char, 1 << 20> chunk_{};
    std::uint64_t left_;
    bool done_ = false;
};

} // namespace

TEST(XMLParser, ColumnsCountPastTheRangeOfAnInt)
{
    // 2^31 + 5 blanks push the line's length past 2^31 - 1, the largest 32-bit int.
    const std::uint64_t blanks = (1ULL << 31) + 5;
    LongLineBuffer buffer(blanks);
    std::istream in(&buffer);
    EventRecorder recorder;
    kelp::XMLParser parser;
    try {
        parser.Parse(&recorder, in);
        FAIL() << "no exception";
    } catch (const kelp::XIllegalChar &e) {
        EXPECT_EQ(e.line, 0U);
        // '<' is column 1 and 'a' column 2, and the blanks fill columns 3 to 2 + blanks. So '!'
        // lands at 2 + blanks + 1, which is 2^31 + 8.
        EXPECT_EQ(e.column, 2 + blanks + 1);
        EXPECT_EQ(e.character, '!');
    }
}
