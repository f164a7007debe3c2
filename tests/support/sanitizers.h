// What tests must allow for when the suite is built with the sanitizers (test --sanitize).
#pragma once

#include <gtest/gtest.h>

#include "platform/core/sanitizers.h"

#if GALVIZER_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace sanitizers {

// Sanitized processes start and run several times slower: a time limit a test sets short, so that
// a hang costs little, is this many times longer under the sanitizers.
inline constexpr int kTimeScale = kAddressSanitizer ? 8 : 1;

// While one lives, what this thread allocates is not reported as leaked: for a test that throws
// through Qt on purpose, which is not exception safe and leaves what it allocated on the way.
class LeaksIgnored {
#if GALVIZER_ADDRESS_SANITIZER
    __lsan::ScopedDisabler disabler;
#endif
};

} // namespace sanitizers

// AddressSanitizer catches the crash itself and ends the process with a report and an exit
// status of its own, so a test that expects death by a signal cannot pass under it.
#define SKIP_CRASH_TEST_UNDER_SANITIZERS()                                                                   \
    do {                                                                                                     \
        if (kAddressSanitizer)                                                                               \
            GTEST_SKIP() << "AddressSanitizer catches the crash this test expects from a signal";            \
    } while (false)
