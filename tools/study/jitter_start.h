#pragma once

#include <optional>

struct parameter_bounds {
  double lower;
  double upper;
};

// A start moved by shift on the estimation scale: for a bounded parameter the sine
// transform's independent variable, clamped to where the transform still rises, so that
// the start lies inside the bounds and maps back to the same place; for an unbounded one the
// value itself.
double jittered_value(double value, const std::optional<parameter_bounds>& bounds, double shift);
