#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class dvariable;

// Storage of the active vectors. The workspace caps the bytes in use (its array-memory
// size); released blocks are kept per element count and handed out again, so the
// temporaries of an evaluation allocate nothing once the first evaluation has run.
class array_memory {
 public:
  static array_memory& instance();

  dvariable* allocate(std::size_t count);
  void release(dvariable* block, std::size_t count);

  // 0 means no cap (no workspace exists).
  void set_limit(std::size_t bytes) { limit_ = bytes; }
  std::size_t bytes_in_use() const { return in_use_; }

  ~array_memory();

 private:
  array_memory() = default;
  std::size_t limit_ = 0;
  std::size_t in_use_ = 0;
  std::unordered_map<std::size_t, std::vector<dvariable*>> free_blocks_;
};
