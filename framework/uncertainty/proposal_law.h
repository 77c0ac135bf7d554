#pragma once

#include <cstdint>

#include "framework/uncertainty/bounded_steps.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The law the sampler draws its steps from: the truncated normal; uniform components
// ("-mcu"); or the truncated normal mixed with probing steps ("-mcgrope"), which are taken
// for one proposal in twenty. Draw and density agree, so that the density of a step and of
// its reverse can enter the acceptance ratio.
class proposal_law {
 public:
  static proposal_law truncated_normal();
  static proposal_law uniform();
  static proposal_law with_probing(double tail_probability);

  // Fills step and its standardized vector; returns the log density of the standardized
  // vector under the whole law.
  double draw(const bound_room& room, const dmatrix& factor, int32_t& seed, dvector& step,
              dvector& standardized) const;
  double log_density(const bound_room& room, const dmatrix& factor,
                     const dvector& standardized) const;

 private:
  enum class kind { normal, uniform, probing };
  proposal_law(kind law, double tail_probability)
      : kind_(law), tail_probability_(tail_probability) {}

  kind kind_;
  double tail_probability_;
};
