#pragma once

// Whether this test is built with AddressSanitizer, whose runtime writes, opens files and takes
// stack of its own: tests that count those skip or widen there.
namespace reader::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace reader::testing
