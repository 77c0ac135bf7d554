#pragma once

#include <cstddef>

// Heap allocations made through operator new since the program started, counted so that a
// benchmark can show that a warm evaluation allocates nothing.
std::size_t heap_allocations();
