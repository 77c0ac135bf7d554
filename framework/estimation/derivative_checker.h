#pragma once

#include "linalg/dvector.h"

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
void derivative_checker(double& f, dvector& x, dvector& g, int n, int& return_code);
