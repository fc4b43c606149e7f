#pragma once

namespace kirlator::testing {

// True when the test was built with AddressSanitizer, which reserves far more address
// space than any small limit allows.
inline constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace kirlator::testing
