#include "tools/report/parallel_each.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/usable_cores.h"

void for_each_index(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto take_indices = [&] {
    try {
      for (std::size_t i = next++; i < count; i = next++) work(i);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_lock);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(usable_cores()), count);
  std::vector<std::thread> helpers;
  // A thread the system will not start leaves its share to the others.
  try {
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(take_indices);
  } catch (const std::system_error&) {
  }
  take_indices();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}
