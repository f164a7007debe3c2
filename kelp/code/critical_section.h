// The library's mutual-exclusion lock: recursive, paired enter/leave, no guard class.
#pragma once

#include <mutex>

namespace kelp {

// A recursive lock: the owning thread may enter again and must leave as often as it entered.
class critical_section {
public:
    critical_section() = default;
    critical_section(const critical_section &) = delete;
    critical_section &operator=(const critical_section &) = delete;
    ~critical_section() = default;

    void enter();
    void leave();

private:
    std::recursive_mutex mutex_;
};

} // namespace kelp
