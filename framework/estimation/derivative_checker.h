#pragma once

#include "linalg/dvector.h"

// What the checker keeps between the calls of one check; its owner, the minimizer, keeps it
// alive across them.
struct derivative_check_state {
  dvector analytical_gradient;
  int index_choice = 1;  // > 0: one index, so prompt again after it; <= 0: all, then leave
  int first_index = 1;
  int last_index = 0;
  int index = 1;
  double step = 0.0;
  double start_value = 0.0;     // f when the current index was set up
  double start_variable = 0.0;  // x_i before its check
  double value_plus = 0.0;
  double value_minus = 0.0;
};

// Compares the analytical gradient with central finite differences, interactively, by
// borrowing the minimizer's reverse-communication loop: it moves one variable of x by +h,
// then by -h, and asks the caller each time to evaluate f and g at x.
//
// Entered with return_code 3 (x at the point just evaluated, g holding its gradient in
// 1..n, f the value printed as "Function"), it prompts for an index (0: all) and a step h,
// then keeps return_code at 4 or 5 while it wants evaluations and prints, per variable i,
//   x_i, f, analytical g_i, (f(x + h·e_i) - f(x - h·e_i)) / 2h, i.
// It never hands control back: leaving it (step 0, the X key, or the end of a check of
// all variables) ends the process with exit code 0.
void derivative_checker(derivative_check_state& state, double& f, dvector& x, dvector& g, int n,
                        int& return_code);
