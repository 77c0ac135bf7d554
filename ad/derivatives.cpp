/*
 * Runs reverse-mode differentiation on the workspace's recording. make_independent restarts the
 * recording with the independents as its first variables. After the evaluation, compute_gradient
 * sweeps once from the last variable, or add_dependent_variable marks several results and
 * jacobcalc or dependent_jacobian sweeps once for each. The sweeps share the workspace's one
 * adjoint array, so each result is read out before the next sweep overwrites it.
 */
#include "ad/derivatives.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "ad/gradient_structure.h"
#include "base/hooks.h"

namespace {

constexpr int max_dependent_variables = 200;

// Runs one reverse sweep from the given variable and leaves the adjoints in the workspace.
// The element before the first takes the contributions to constants.
const double* sweep_from(gradient_structure& workspace, int last) {
  std::vector<double>& storage = workspace.adjoints();
  // Constants have tape index -1, so the array gets one extra element in front: with 3 variables
  // it holds 4 doubles, and adjoints[-1] is storage[0]. Zeroing everything keeps an earlier sweep
  // from leaking into this one.
  storage.assign(static_cast<std::size_t>(workspace.recording().variable_count()) + 1, 0.0);
  double* adjoints = storage.data() + 1;
  adjoints[last] = 1.0;
  workspace.recording().reverse_sweep(last, adjoints);
  return adjoints;
}

}  // namespace

void rewind_recording() {
  if (gradient_structure* workspace = gradient_structure::instance()) {
    workspace->recording().rewind();
  }
}

dvar_vector make_independent(const dvector& x) {
  dvar_vector result(x.indexmin(), x.indexmax());
  tape* t = tape::recording();
  if (t == nullptr) {
    result = x;
    return result;
  }
  // Rewinding before the loop gives the elements the numbers 0 to x.size() - 1, which is where the
  // gradient and Jacobian functions read their adjoints.
  t->rewind();
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    result(i) = dvariable(x(i), t->record_constant(), tape::generation());
  }
  t->set_independent_count(x.size());
  return result;
}

void compute_gradient(int n, dvector& g) {
  if (g.size() < n) {
    std::cerr << "gradient vector size is less than the number of variables\n";
    fatal_exit(1);
  }
  // Elements of g past the first n keep their values.
  for (int i = g.indexmin(); i < g.indexmin() + n; ++i) g(i) = 0.0;
  gradient_structure* workspace = gradient_structure::instance();
  if (workspace == nullptr) return;
  tape& recording = workspace->recording();
  const int last = recording.variable_count() - 1;
  if (last >= 0) {
    const double* adjoints = sweep_from(*workspace, last);
    // Variables from independent_count() on are intermediate results, so their adjoints must not
    // be reported as derivatives; those places stay 0.
    const int independents = std::min(n, recording.independent_count());
    for (int k = 0; k < independents; ++k) g(g.indexmin() + k) = adjoints[k];
  }
  recording.rewind();
}

void add_dependent_variable(const dvariable& x) {
  gradient_structure* workspace = gradient_structure::instance();
  tape* t = tape::recording();
  if (workspace == nullptr || t == nullptr) return;
  std::vector<int>& dependents = workspace->dependents();
  if (static_cast<int>(dependents.size()) >= max_dependent_variables) {
    std::cerr << "maximum number of depdendent variables of " << max_dependent_variables
              << " exceeded \n"
              << "use gradient_structure::set_NUM_DEPENDENT_VARIABLES(int i);\n"
              << "to increase the number of dependent variables\n";
    fatal_exit(1);
  }
  // Recording a copy with partial 1 gives the dependent a variable of its own even when x is a
  // constant with index -1, so a sweep has a valid place to start and yields zeros.
  dependents.push_back(t->record(x.tape_index(), 1.0));
}

void jacobcalc(int n, std::ostream& os) {
  gradient_structure* workspace = gradient_structure::instance();
  if (workspace == nullptr) return;
  const std::streamsize old_precision = os.precision(10);
  const int independents = std::min(n, workspace->recording().independent_count());
  for (int dependent : workspace->dependents()) {
    const double* adjoints = sweep_from(*workspace, dependent);
    for (int k = 0; k < n; ++k) os << ' ' << (k < independents ? adjoints[k] : 0.0);
    os << '\n';
  }
  os.precision(old_precision);
  workspace->dependents().clear();
}

dmatrix dependent_jacobian(int n) {
  gradient_structure* workspace = gradient_structure::instance();
  const int rows = workspace == nullptr ? 0 : static_cast<int>(workspace->dependents().size());
  if (rows == 0) return dmatrix();
  dmatrix jacobian(1, rows, 1, n);
  const int independents = std::min(n, workspace->recording().independent_count());
  // Rows and columns count from 1, dependents and adjoints from 0: jacobian(2, 3) comes from
  // dependents()[1] and adjoints[2]. With n = 5 and 3 independents, columns 4 and 5 are 0.
  for (int k = 1; k <= rows; ++k) {
    const double* adjoints = sweep_from(*workspace, workspace->dependents()[k - 1]);
    for (int j = 1; j <= n; ++j) jacobian(k, j) = j <= independents ? adjoints[j - 1] : 0.0;
  }
  workspace->dependents().clear();
  return jacobian;
}
