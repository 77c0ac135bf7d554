#include "framework/uncertainty/chain_state.h"

void chain_state::rescale_steps(double multiplier) {
  for (int i = factor.rowmin(); i <= factor.rowmax(); ++i) {
    for (double& entry : factor(i)) entry *= multiplier;
    for (double& entry : inverse_factor(i)) entry /= multiplier;
  }
  step_scale *= multiplier;
}

void chain_state::add_to_sums() {
  const int n = parameters.size();
  const double* y = parameters.begin();
  for (int i = 0; i < n; ++i) {
    parameter_sums[i + 1] += y[i];
    double* row = product_sums(i + 1).begin();
    for (int j = 0; j <= i; ++j) row[j] += y[i] * y[j];
  }
  ++iterations;
}
