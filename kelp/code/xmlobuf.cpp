/*
 * Forwards output to a target streambuf and, while the escape flag is on, writes the five XML
 * special characters as entities. With no put area, single characters arrive through overflow and
 * blocks through xsputn; both ask entityFor what to write. sync only forwards to the target.
 */
#include "kelp/code/xmlobuf.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <string_view>

namespace kelp {

struct xmlobufImpl {
    std::streambuf *target = nullptr;
    bool escape = false;
};

namespace {

// An empty view means the character is written as is; xsputn also uses it to find special
// characters.
std::string_view entityFor(char c)
{
    switch (c) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return {};
    }
}

} // namespace

xmlobuf::xmlobuf(std::streambuf *target) : impl_(boost::make_shared<xmlobufImpl>())
{
    impl_->target = target;
}

xmlobuf::~xmlobuf() = default;

bool xmlobuf::escape(bool on)
{
    const bool previous = impl_->escape;
    impl_->escape = on;
    return previous;
}

bool xmlobuf::escape() const { return impl_->escape; }

xmlobuf::int_type xmlobuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    const std::string_view entity = impl_->escape ? entityFor(ch) : std::string_view();
    if (!entity.empty()) {
        const auto size = static_cast<std::streamsize>(entity.size());
        // Success returns the original character, not the entity; a short write of the entity
        // returns end-of-file.
        return impl_->target->sputn(entity.data(), size) == size ? c : traits_type::eof();
    }
    return traits_type::eq_int_type(impl_->target->sputc(ch), traits_type::eof()) ? traits_type::eof() : c;
}

std::streamsize xmlobuf::xsputn(const char *s, std::streamsize n)
{
    if (!impl_->escape)
        return impl_->target->sputn(s, n);
    const char *const end = s + n;
    const char *next = s;
    while (next != end) {
        // Finds the next run of plain characters, which goes to the target in one sputn.
        const char *special = std::find_if(next, end, [](char c) { return !entityFor(c).empty(); });
        const auto length = static_cast<std::streamsize>(special - next);
        const std::streamsize put = length > 0 ? impl_->target->sputn(next, length) : 0;
        // Advances only by what the target took, so a short write stops the loop with an exact
        // count.
        next += put;
        if (put != length || special == end)
            break;
        const std::string_view entity = entityFor(*special);
        const auto size = static_cast<std::streamsize>(entity.size());
        if (impl_->target->sputn(entity.data(), size) != size)
            break;
        // The special character counts once in the result, though its entity wrote several bytes.
        ++next;
    }
    // The count is of source characters taken: "a<b" returns 3 while the target receives "a&lt;b".
    return static_cast<std::streamsize>(next - s);
}

int xmlobuf::sync() { return impl_->target->pubsync() == -1 ? -1 : 0; }

} // namespace kelp
