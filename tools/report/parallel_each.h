#pragma once

#include <cstddef>
#include <functional>

// Calls work(i) for every i below count, on as many threads as the process has cores, each
// taking the next index when it is done with one. The calls must not depend on each other.
// The first exception a call throws ends the work and is thrown again here.
void for_each_index(std::size_t count, const std::function<void(std::size_t)>& work);
