#pragma once

// True in a build with AddressSanitizer. Its runtime reserves terabytes of address space,
// ends the process itself on an allocation it cannot supply instead of throwing, and needs
// file descriptors of its own (it probes memory through a pipe), so tests of memory and
// descriptor limits cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized_build = true;
#else
constexpr bool sanitized_build = false;
#endif
#else
constexpr bool sanitized_build = false;
#endif
