#include "tools/report/parallel_each.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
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

// The address space the process already has, in bytes.
rlim_t address_space_in_use() {
  unsigned long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::abort();
  std::fclose(statm);
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// With no room for another thread's stack: 0 when every index was called once.
int calls_without_room_for_threads() {
  std::vector<std::atomic<int>> calls(100);
  const rlimit no_room = {address_space_in_use() + (1u << 20), RLIM_INFINITY};
  if (setrlimit(RLIMIT_AS, &no_room) != 0) return 2;
  for_each_index(calls.size(), [&](std::size_t i) { ++calls[i]; });
  for (const std::atomic<int>& count : calls) {
    if (count != 1) return 1;
  }
  return 0;
}

// A cluster node's limits can leave no room for more threads; the work is then done by the
// calling thread alone instead of ending the program.
TEST(ForEachIndexWithoutThreads, TheCallingThreadDoesAllTheWork) {
  EXPECT_EXIT(std::exit(calls_without_room_for_threads()), testing::ExitedWithCode(0), "");
}

}  // namespace
