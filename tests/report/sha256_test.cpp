#include "tools/report/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string digest_of(const std::string& text, std::size_t piece) {
  sha256 digest;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::string part = text.substr(at, piece);
    digest.update(reinterpret_cast<const unsigned char*>(part.data()), part.size());
  }
  return digest.hex_digest();
}

// FIPS 180-4 examples, fed whole and in awkward pieces that straddle the 64-byte blocks.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(digest_of("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digest_of("abc", 3),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  for (std::size_t piece : {1u, 7u, 56u, 64u}) {
    EXPECT_EQ(digest_of(two_blocks, piece),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1")
        << "pieces of " << piece;
  }
  EXPECT_EQ(digest_of(std::string(1000000, 'a'), 4096),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
