#pragma once

#include <cstddef>

namespace ad_test {

// The number of heap allocations made through operator new since the program started.
// The test program replaces the global operator new to keep it.
std::size_t allocation_count();

}  // namespace ad_test
