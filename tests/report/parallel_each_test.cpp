#include "tools/report/parallel_each.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(ForEachIndex, CallsEveryIndexOnce) {
  for (const std::size_t count : {0u, 1u, 1000u}) {
    std::vector<std::atomic<int>> calls(count);
    for_each_index(count, [&](std::size_t i) { ++calls[i]; });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i], 1) << i << " of " << count;
  }
}

TEST(ForEachIndex, AFailingCallIsThrownAgain) {
  EXPECT_THROW(for_each_index(1000,
                              [](std::size_t i) {
                                if (i == 3) throw std::runtime_error("no memory");
                              }),
               std::runtime_error);
}

}  // namespace
