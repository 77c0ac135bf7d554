#include "base/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>

namespace {

// In a child process, narrowed to the first core it may run on: the exit code is its count.
int cores_after_narrowing_to_one() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 100;
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return 101;
  return usable_cores();
}

TEST(UsableCores, FollowTheAffinityMaskNotTheMachine) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(usable_cores(), CPU_COUNT(&allowed));
  EXPECT_EXIT(std::exit(cores_after_narrowing_to_one()), testing::ExitedWithCode(1), "");
}

}  // namespace
