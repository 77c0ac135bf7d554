/*
 * Hands out blocks of active scalars and files released ones under their element count, so that a
 * later request for the same count takes one of those before turning to new.
 */
#include "ad/array_memory.h"

#include <cstdlib>
#include <iostream>

#include "ad/dvariable.h"
#include "base/hooks.h"

array_memory& array_memory::instance() {
  static array_memory memory;
  return memory;
}

dvariable* array_memory::allocate(std::size_t count) {
  const std::size_t bytes = count * sizeof(dvariable);
  // Only blocks handed out count against the cap: release subtracts their bytes, so spare blocks
  // are free of it.
  if (limit_ != 0 && in_use_ + bytes > limit_) {
    std::cerr << " No memory for dvar_vectors\n"
              << " Need to increase ARRAY_MEMBLOCK_SIZE parameter\n"
                 "In gradient_structure declaration\n";
    fatal_exit(1);
  }
  in_use_ += bytes;
  std::vector<dvariable*>& spare = free_blocks_[count];
  if (!spare.empty()) {
    // The block still holds its old elements; dvar_vector::allocate resets them.
    dvariable* block = spare.back();
    spare.pop_back();
    return block;
  }
  return new dvariable[count];
}

// The count must be the one passed to allocate, as it selects the list for reuse.
void array_memory::release(dvariable* block, std::size_t count) {
  in_use_ -= count * sizeof(dvariable);
  free_blocks_[count].push_back(block);
}

array_memory::~array_memory() {
  for (auto& entry : free_blocks_) {
    for (dvariable* block : entry.second) delete[] block;
  }
}
