// The min and max macros that <windows.h> defines unless NOMINMAX is set, in force after
// the standard headers as in a Windows program that includes <windows.h> after them.
// Included first in every source of the check, so a call like std::min(a, b) or
// std::numeric_limits<T>::max() in the code after it no longer compiles, as under MSVC.
#ifndef TESTS_HEADERS_WINDOWS_MIN_MAX_H
#define TESTS_HEADERS_WINDOWS_MIN_MAX_H

// Every standard header the library's headers and the Win32 layer include, so that they
// are read before the macros exist (their include guards keep them from being read again).
#include <algorithm>
#include <array>
#include <chrono>
#include <compare>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>
#include <version>
#if defined(__cpp_lib_ranges)
#  include <ranges>
#endif
#if defined(__cpp_lib_format)
#  include <format>
#endif

#ifndef max
#  define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#  define min(a, b) (((a) < (b)) ? (a) : (b))
#endif

#endif
