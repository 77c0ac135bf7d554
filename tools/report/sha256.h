#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180-4), fed in pieces, so that an input file is hashed as it is read.
class sha256 {
 public:
  sha256();
  void update(const unsigned char* bytes, std::size_t count);
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string hex_digest();

 private:
  void compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pending_count_ = 0;
  std::uint64_t total_bytes_ = 0;
};
