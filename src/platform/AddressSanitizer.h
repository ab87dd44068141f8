#pragma once
// Whether this build runs under the address sanitizer (gcc says so with a macro, clang with a
// feature test), and its interfaces for marking memory the program manages itself: for the address
// checks, and for the leak checker, which looks for pointers only in memory it knows.
#if defined(__SANITIZE_ADDRESS__)
#define NORVALO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NORVALO_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef NORVALO_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif
