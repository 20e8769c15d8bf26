#pragma once
// QUILLIX_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, whose
// runtime takes signals and address space of its own: the tests that need
// either say so and skip there.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLIX_ADDRESS_SANITIZER 1
#endif
#endif
