/*
 * Tests the minimizer options in a fixed order and stops at the first one out of range, so a
 * caller learns of one problem at a time. The message is built only when a string was passed, and
 * that string keeps its old content on success.
 */
#include "framework/estimation/quasi_newton_options.h"

#include <cmath>
#include <sstream>

namespace {

// Returns false in every case, so that a failed test can report and return in one statement.
template <typename Number>
bool fail(std::string* error, const char* name, const char* requirement, Number value) {
  if (error != nullptr) {
    std::ostringstream text;
    text << name << " must be " << requirement << ", it is " << value;
    *error = text.str();
  }
  return false;
}

}  // namespace

// The comparisons are written so that a NaN fails them.
bool quasi_newton_options::is_valid(std::string* error) const {
  if (max_evaluations < 0) return fail(error, "max_evaluations", "at least 0", max_evaluations);
  if (!(gradient_tolerance >= 0.0)) {
    return fail(error, "gradient_tolerance", "at least 0", gradient_tolerance);
  }
  if (imax < 1) return fail(error, "imax", "at least 1", imax);
  if (!std::isfinite(first_reduction)) {
    return fail(error, "first_reduction", "a finite number", first_reduction);
  }
  if (!(min_improvement >= 0.0)) {
    return fail(error, "min_improvement", "at least 0", min_improvement);
  }
  if (check_at_evaluation < -1) {
    return fail(error, "check_at_evaluation", "-1 or an evaluation count", check_at_evaluation);
  }
  return true;
}
