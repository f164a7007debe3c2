/*
 * Reads the input one character at a time and feeds each character to the current state, a
 * member-function pointer of XMLParserImpl that handles it and picks the next state. A start tag
 * or processing instruction with attributes hands its list to an XMLListParser, which reads from
 * the same stream through ReadChar and puts back the character that ends the list. Elements, text,
 * character data and processing instructions reach the handler as they complete. Open elements are
 * tracked in openTags rather than on the call stack, and Parse checks at the end of input that all
 * of them were closed.
 */
#include "kelp/code/xml_parser.h"

#include "kelp/code/xml_exceptions.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelp {

namespace {

// Character classes of the C locale; bytes above 127 belong to none.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Name characters add digits, '-' and '.' to the start characters, so "a.1" is a name and "1a" is
// not.
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '-' || c == '_' || c == '.' || c == ':'; }
bool isNameStart(char c) { return isLetter(c) || c == ':' || c == '_'; }

struct Entity {
    std::string_view text;
    char character;
};
// Only these five are decoded, and only when the text from the '&' to the ';' equals one of them
// exactly.
const Entity entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};

// At a ";": when buffer[entityStart..] is one of the five entities, it becomes its character.
// Anything else ("&nbsp;", "&#60;") stays as written.
void decodeEntity(std::string &buffer, std::size_t start)
{
    // Runs from the recorded '&' to the ';' just appended; "x &amp;" with start 2 gives "&amp;",
    // and the buffer becomes "x &".
    const std::string_view candidate = std::string_view(buffer).substr(start);
    for (const Entity &entity : entities) {
        if (candidate == entity.text) {
            buffer.resize(start);
            buffer.push_back(entity.character);
            return;
        }
    }
}

struct DirectiveEntry {
    char kind;
    std::string_view opening; // after "<!"
    std::string_view closing;
};
// Each kind equals its entry's index, which MatchClosing relies on; Directive matches all openings
// in parallel, one character after "<!" at a time.
const DirectiveEntry directives[] = {
    {0, "--", "-->"},      // comment, skipped
    {1, "[CDATA[", "]]>"}, // character data, reported
    {2, "DOCTYPE", ">"},   // document type, skipped
};
constexpr std::size_t directiveKinds = sizeof directives / sizeof directives[0];

} // namespace

// All parsing state lives here, so a later Parse resumes in the same state with the same open tags
// and partial buffer.
struct XMLParserImpl {
    // Called once per character read; each state sets the next one.
    typedef void (XMLParserImpl::*State)(char);

    // The read step shared with the attribute-list parser: false at the end of the input.
    bool ReadChar(char &c);
    // Hands the character back to the stream, to be read again in the current state.
    void PushBack(char c);
    [[noreturn]] void Illegal(char c) const { throw XIllegalChar(line, column, c); }

    void DocumentStart(char c);
    void TagOpen(char c);
    void TagName(char c);
    void EndTag(char c);
    void TextContent(char c);
    void PITarget(char c);
    void Directive(char c);
    void SkipDirective(char c);
    void CDataContent(char c);
    // True when c completes the closing delimiter of the current directive.
    bool MatchClosing(char c);

    ElementHandlerBase *handler = nullptr;
    // The text, tag name, processing-instruction target or character data collected so far.
    std::string buffer;
    std::istream *stream = nullptr;
    // line counts the line feeds read, so it starts at 0; column counts the characters read since
    // the last line feed.
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t entityStart = std::string::npos; // where the "&" of an entity being read stands
    // In Directive, the count of opening characters matched so far; in SkipDirective and
    // CDataContent, the count of closing characters matched.
    std::size_t directiveCount = 0;
    char directiveKind = 0;
    // Names of the started elements not yet ended, innermost last.
    std::vector<std::string> openTags;
    // Filled by XMLListParser and cleared once the tag or instruction is reported.
    AttributeList attributes;
    State state = &XMLParserImpl::DocumentStart;
    // One flag per directive entry: whether its opening still matches what has been read since
    // "<!".
    std::array<bool, directiveKinds> stillMatching{};
};

// Reads one attribute list (of a start tag or a processing instruction) into the parser's
// attributes. The character that ends the list goes back to the stream.
class XMLListParser {
public:
    // Runs the whole list inside the constructor; when it returns, the list has been read.
    explicit XMLListParser(XMLParserImpl *parserImpl);

private:
    typedef void (XMLListParser::*State)(char);

    void BeforeAttribute(char c);
    void AttributeName(char c);
    void AfterEquals(char c);
    void AttributeValue(char c);
    void AfterValue(char c);
    void EndList(char c);

    std::string name;
    std::string value;
    // Position of the '&' of an entity being read inside value.
    std::size_t entityStart = std::string::npos;
    XMLParserImpl *parser;
    // Set to null by EndList, which stops the constructor's loop.
    State state = &XMLListParser::BeforeAttribute;
};

bool XMLParserImpl::ReadChar(char &c)
{
    // What istream::get does, without building a sentry for every character.
    typedef std::istream::traits_type traits;
    traits::int_type got = traits::eof();
    // Once the stream is not good, no read is tried: a stream at end of input keeps returning
    // false, and any other failure throws below.
    if (stream->good()) {
        try {
            got = stream->rdbuf()->sbumpc();
            if (traits::eq_int_type(got, traits::eof()))
                stream->setstate(std::ios_base::eofbit | std::ios_base::failbit);
        } catch (...) {
            // An exception from the buffer becomes badbit and is then reported as XIOFailure.
            stream->setstate(std::ios_base::badbit);
        }
    } else {
        stream->setstate(std::ios_base::failbit);
    }
    // End of input is tested before failure because reaching it also sets failbit.
    if (stream->eof())
        return false;
    if (stream->fail())
        throw XIOFailure();
    c = traits::to_char_type(got);
    ++column;
    if (c == '\n') {
        ++line;
        column = 0;
    }
    return true;
}

void XMLParserImpl::PushBack(char c)
{
    // Never a line feed: whitespace does not end a list. A refused putback fails the stream,
    // which the next read reports.
    stream->putback(c);
    // The line count is left alone, which holds because a line feed is never handed back.
    --column;
}

void XMLParserImpl::DocumentStart(char c)
{
    // The first character must open a tag: leading whitespace is illegal.
    if (c != '<')
        Illegal(c);
    buffer.clear();
    state = &XMLParserImpl::TagOpen;
}

void XMLParserImpl::TagOpen(char c)
{
    if (c == '!') {
        // A zero count makes Directive reset stillMatching on the first character after "<!".
        directiveCount = 0;
        state = &XMLParserImpl::Directive;
    } else if (c == '/') {
        state = &XMLParserImpl::EndTag;
    } else if (c == '?') {
        state = &XMLParserImpl::PITarget;
    } else if (isNameStart(c)) {
        buffer.push_back(c);
        state = &XMLParserImpl::TagName;
    } else {
        Illegal(c);
    }
}

void XMLParserImpl::TagName(char c)
{
    if (isNameChar(c)) {
        buffer.push_back(c);
    } else if (c == '>' || c == '/') {
        if (buffer.empty())
            throw XEmptyTag(line, column);
        // The handler sees the attributes the list parser gathered; clearing them right after
        // starts the next tag with none.
        handler->StartElement(buffer, attributes);
        // Pushed before the state changes, so the end tag implied by "/>" finds its name on the
        // stack.
        openTags.push_back(buffer);
        attributes.clear();
        if (c == '>') {
            buffer.clear();
            state = &XMLParserImpl::TextContent;
        } else {
            // The name stays in the buffer for the end tag that "/>" stands for.
            state = &XMLParserImpl::EndTag;
        }
    } else if (isSpace(c)) {
        // Whitespace starts the attribute list; the list parser reads up to the '/', '>' or '?'
        // that ends it and puts it back, so this state sees it next.
        XMLListParser list(this);
    } else {
        Illegal(c);
    }
}

// Collects the name after "</"; no whitespace is accepted before the '>'.
void XMLParserImpl::EndTag(char c)
{
    if (isNameChar(c)) {
        buffer.push_back(c);
    } else if (c == '>') {
        // An end tag with nothing open reports an empty expected name.
        if (openTags.empty())
            throw XNestingError(std::string(), buffer);
        // "<a><b></a>" throws here with "b" expected and "a" found.
        if (buffer != openTags.back())
            throw XNestingError(openTags.back(), buffer);
        openTags.pop_back();
        handler->EndElement(buffer);
        buffer.clear();
        state = &XMLParserImpl::TextContent;
    } else {
        Illegal(c);
    }
}

void XMLParserImpl::TextContent(char c)
{
    if (c == '&') {
        // Records where an entity may begin; the '&' is kept as written until a ';' decodes it.
        entityStart = buffer.size();
        buffer.push_back(c);
    } else if (c == ';') {
        buffer.push_back(c);
        if (entityStart != std::string::npos)
            decodeEntity(buffer, entityStart);
        entityStart = std::string::npos;
    } else if (c == '<') {
        // An empty run between two tags is not reported.
        if (!buffer.empty()) {
            handler->Text(buffer);
            buffer.clear();
        }
        entityStart = std::string::npos;
        state = &XMLParserImpl::TagOpen;
    } else {
        buffer.push_back(c);
        // Whitespace cancels a pending entity, so "& b;" stays literal.
        if (isSpace(c))
            entityStart = std::string::npos;
    }
}

void XMLParserImpl::PITarget(char c)
{
    // The target is letters and digits only, as in "<?xml".
    if (isLetter(c) || isDigit(c)) {
        buffer.push_back(c);
    } else if (c == '?') {
        // A "?" not followed by ">" is dropped.
        if (stream->peek() == '>') {
            // Takes the '>' seen by peek; ReadChar is bypassed, so the column is counted here.
            stream->get();
            ++column;
            handler->ProcessingInstruction(buffer, attributes);
            buffer.clear();
            attributes.clear();
            state = &XMLParserImpl::TextContent;
        }
    } else if (isSpace(c)) {
        // The instruction's attributes are read like a start tag's.
        XMLListParser list(this);
    } else {
        Illegal(c);
    }
}

// For "<!DOCTYPE", 'D' drops the comment and CDATA entries and keeps DOCTYPE matching; the seventh
// character, 'E', completes it. "<!X" leaves no entry matching and throws.
void XMLParserImpl::Directive(char c)
{
    if (directiveCount == 0)
        stillMatching.fill(true);
    const std::size_t index = directiveCount;
    int matches = 0;
    for (std::size_t i = 0; i < directiveKinds; ++i) {
        const DirectiveEntry &entry = directives[i];
        if (!stillMatching[i])
            continue;
        // An entry drops out once a character differs or its opening is used up.
        stillMatching[i] = index < entry.opening.size() && c == entry.opening[index];
        if (!stillMatching[i])
            continue;
        ++matches;
        if (index + 1 == entry.opening.size()) {
            // The count is reset because it now tracks the closing delimiter.
            directiveCount = 0;
            directiveKind = entry.kind;
            switch (entry.kind) {
            case 0:
            case 2:
                state = &XMLParserImpl::SkipDirective;
                break;
            case 1:
                state = &XMLParserImpl::CDataContent;
                break;
            default:
                throw XInternal();
            }
            return;
        }
    }
    if (matches == 0)
        throw XUnknownDirective(line, column);
    // Only reached while some entry still matches and none is complete.
    ++directiveCount;
}

// Counts matched closing characters in directiveCount: for "-->", the two '-' give 1 and 2 and the
// '>' gives 3, which returns true.
bool XMLParserImpl::MatchClosing(char c)
{
    // The kind always names an entry: Directive set it from the table.
    const std::string_view closing = directives[static_cast<std::size_t>(directiveKind)].closing;
    if (c != closing[directiveCount]) {
        // "--->" does not close a comment: c is not tried again as the delimiter's start.
        directiveCount = 0;
        return false;
    }
    return ++directiveCount == closing.size();
}

void XMLParserImpl::SkipDirective(char c)
{
    // Comment and DOCTYPE content is dropped; DOCTYPE ends at its first '>'.
    if (MatchClosing(c))
        state = &XMLParserImpl::TextContent;
}

// Character data is kept as read: no entities are decoded here.
void XMLParserImpl::CDataContent(char c)
{
    if (!MatchClosing(c)) {
        buffer.push_back(c);
        return;
    }
    // The delimiter's earlier characters were appended while they matched.
    const std::size_t appended = directives[static_cast<std::size_t>(directiveKind)].closing.size() - 1;
    // For "<![CDATA[a]]>", 'a' and the two ']' are appended and the '>' completes the delimiter,
    // so "a]]" loses 2 characters and "a" is reported.
    buffer.erase(buffer.size() - std::min(appended, buffer.size()));
    // Reported even when empty, as for "<![CDATA[]]>".
    handler->CData(buffer);
    buffer.clear();
    state = &XMLParserImpl::TextContent;
}

XMLListParser::XMLListParser(XMLParserImpl *parserImpl) : parser(parserImpl)
{
    char c;
    // Ends when a state sets null or the input runs out; no state is entered twice on the call
    // stack.
    while (state && parser->ReadChar(c))
        (this->*state)(c);
}

void XMLListParser::EndList(char c)
{
    // The ending character returns to the stream for the tag or instruction state to handle.
    parser->PushBack(c);
    state = nullptr;
}

void XMLListParser::BeforeAttribute(char c)
{
    // These three end the list: '/' and '>' close a start tag, '?' a processing instruction.
    if (c == '/' || c == '>' || c == '?') {
        EndList(c);
    } else if (isNameStart(c)) {
        name.push_back(c);
        state = &XMLListParser::AttributeName;
    } else if (!isSpace(c)) {
        parser->Illegal(c);
    }
}

void XMLListParser::AttributeName(char c)
{
    // No whitespace is accepted around the '='.
    if (c == '=')
        state = &XMLListParser::AfterEquals;
    else if (isNameChar(c))
        name.push_back(c);
    else
        parser->Illegal(c);
}

void XMLListParser::AfterEquals(char c)
{
    // Only double-quoted values are accepted.
    if (c != '"')
        parser->Illegal(c);
    state = &XMLListParser::AttributeValue;
}

void XMLListParser::AttributeValue(char c)
{
    if (c == '"') {
        // A repeated name is appended again without a check; the moved-from strings are cleared
        // for the next pair.
        parser->attributes.emplace_back(std::move(name), std::move(value));
        name.clear();
        value.clear();
        entityStart = std::string::npos;
        state = &XMLListParser::AfterValue;
    } else if (c == '&') {
        // Entities in values follow the same rules as in text content.
        entityStart = value.size();
        value.push_back(c);
    } else if (c == ';') {
        value.push_back(c);
        if (entityStart != std::string::npos)
            decodeEntity(value, entityStart);
        entityStart = std::string::npos;
    } else {
        value.push_back(c);
        if (isSpace(c))
            entityStart = std::string::npos;
    }
}

void XMLListParser::AfterValue(char c)
{
    // Whitespace leads to the next attribute; anything else ends the list and is handed back.
    if (isSpace(c))
        state = &XMLListParser::BeforeAttribute;
    else
        EndList(c);
}

XMLParser::XMLParser() : impl_(boost::make_shared<XMLParserImpl>()) {}

XMLParser::~XMLParser() = default;

void XMLParser::Parse(ElementHandlerBase *handler, std::istream &input)
{
    // Checked before any character is read, so a null handler consumes nothing.
    if (!handler)
        throw XNullHandler();
    // Handler and stream are replaced on each call, while state, buffer and open tags carry over.
    impl_->handler = handler;
    impl_->stream = &input;
    char c;
    while (impl_->ReadChar(c))
        (impl_.get()->*impl_->state)(c);
    // "<a><b></b>" throws here; input with no element returns quietly.
    if (!impl_->openTags.empty())
        throw XUnexpectedEOF();
}

} // namespace kelp
