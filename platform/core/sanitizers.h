// Whether the program is built with AddressSanitizer, for the few places that must know: it
// reserves terabytes of address space at start, and it catches crashes itself.
#pragma once

#if defined(__SANITIZE_ADDRESS__) // GCC
#define GALVIZER_ADDRESS_SANITIZER 1
#elif defined(__has_feature) // Clang
#if __has_feature(address_sanitizer)
#define GALVIZER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef GALVIZER_ADDRESS_SANITIZER
#define GALVIZER_ADDRESS_SANITIZER 0
#endif

inline constexpr bool kAddressSanitizer = GALVIZER_ADDRESS_SANITIZER == 1;
