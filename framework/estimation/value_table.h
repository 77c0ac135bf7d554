#pragma once

#include "linalg/dvector.h"

// Prints the elements 1..n of x and g through print_hook, three (index, value, gradient)
// entries per row under a header, the value's decimals chosen by its magnitude. Nothing
// is printed when suppress_table is non-zero; with scroll_reports 0 a table that needs
// more than 19 rows is cut to 18.
void print_value_table(const dvector& x, const dvector& g, int n, int scroll_reports,
                       int suppress_table);
