#pragma once

// The model's 33 parameters in declaration order, the order of the independent variables
// and of every parameter file. Each log-parameter has a derived scalar, its natural-scale
// value; the three capacities of stock S are fixed (phase -1) and used as they are.
struct parameter_definition {
  const char* name;
  double start_value;
  bool bounded;
  double lower_bound;
  double upper_bound;
  int phase;
  // Null for the fixed capacities of S.
  const char* derived_name;
};

inline constexpr int parameter_count = 33;
extern const parameter_definition parameter_table[parameter_count];
