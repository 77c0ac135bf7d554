#pragma once

#include <string>
#include <vector>

#include "framework/uncertainty/random_generator.h"
#include "linalg/dvector.h"

class adaptive_kernel;

// ".mca": what the adaptive sampler needs to go on with a chain (-mcr), in the little-endian
// binary of the other work files:
//   int32   d, the number of independent variables
//   double  the kernel's scale s
//   d x d doubles: the kernel's lower triangular factor L, row by row
//   d doubles: the chain's current point y
//   int32   the random generator's first state, second state and last output
//   32 int32: the generator's shuffle table
//   with -mcnll only: the law of the marginal move (marginal_move.h), 40 doubles for each
//   parameter with both bounds finite, in their order; then the table of the path move
//   (path_move.h), for each of its leads and bins every parameter's value
std::string adaptive_chain_file_name();

struct stored_adaptive_chain {
  double scale = 1.0;
  std::vector<double> factor;
  dvector point;
  random_generator_state generator;
  std::vector<double> marginal_law;
  std::vector<double> path_table;
};

// A failed write is reported, naming the file, and noted with the other failed writes.
void write_adaptive_chain_file(const adaptive_kernel& kernel, const dvector& point,
                               const random_generator_state& generator,
                               const std::vector<double>& marginal_law = {},
                               const std::vector<double>& path_table = {});

// The stored chain of d independent variables, with law_size values of the marginal move's
// law and path_size of the path move's table. A file that is missing, not of the size d,
// law_size and path_size give, or holds a value no
// chain writes (a non-finite number, a scale, a diagonal entry of L or a probability of the
// law that is not positive, a value of the path move's table that is not finite, a non-zero entry
// above L's diagonal, an impossible generator state) ends the run with exit code 1, with a message
// naming the file.
stored_adaptive_chain read_adaptive_chain_file(int d, int law_size = 0, int path_size = 0);
