// A stream buffer that, while escaping is on, writes the five XML special characters as
// entities into its target buffer.
#pragma once

#include <boost/core/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include <streambuf>

namespace kelp {

struct xmlobufImpl;

// Has no put area of its own, so every character reaches overflow. The target is not owned.
class xmlobuf : public std::streambuf, private boost::noncopyable {
public:
    explicit xmlobuf(std::streambuf *target);
    ~xmlobuf() override;

    // Sets the flag and returns the previous one, like std::ios_base::precision.
    bool escape(bool on);
    bool escape() const;

protected:
    // End-of-file when the target refuses a character.
    int_type overflow(int_type c) override;
    // Hands runs without special characters to the target whole; stops at the first
    // character the target refuses and returns how many were taken.
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    // -1 when the target fails to synchronise.
    int sync() override;

private:
    boost::shared_ptr<xmlobufImpl> impl_;
};

} // namespace kelp
