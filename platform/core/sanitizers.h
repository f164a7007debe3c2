// Whether the program is built with AddressSanitizer, for the few places that must know: it
// reserves terabytes of address space at start, and it catches crashes itself.
#pragma once

#if defined(__SANITIZE_ADDRESS__) // GCC
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature) // Clang
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
