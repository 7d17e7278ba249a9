#pragma once

// Whether this build has the address sanitizer, which some tests need to make allocations
// fail; GCC says so by a macro, Clang by a feature.
namespace Sanitizers {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address = true;
#else
inline constexpr bool address = false;
#endif
#else
inline constexpr bool address = false;
#endif

} // namespace Sanitizers
