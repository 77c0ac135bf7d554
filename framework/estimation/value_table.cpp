/*
 * Prints values and gradients side by side in rows of three, choosing the decimals per value so
 * that the columns stay aligned.
 */
#include "framework/estimation/value_table.h"

#include <cmath>

#include "base/hooks.h"

namespace {

constexpr int kEntriesPerRow = 3;
constexpr int kRowsOnOneScreen = 19;
constexpr int kRowsWhenCut = 18;

// Nine characters hold the value with fewer decimals as its integer part grows.
int decimals_for(double value) {
  // The limits leave room for a minus sign: -99.5 prints as -99.50000 and -150.25 as -150.2500,
  // nine characters each.
  const double magnitude = std::fabs(value);
  if (magnitude < 100.0) return 5;
  if (magnitude < 1000.0) return 4;
  if (magnitude < 10000.0) return 3;
  return 2;
}

}  // namespace

void print_value_table(const dvector& x, const dvector& g, int n, int scroll_reports,
                       int suppress_table) {
  if (suppress_table != 0) return;
  const char* const label = "Var   Value    Gradient   ";
  print_formatted("%26s|%26s|%26s\n", label, label, label);
  // Rounds up, so 7 elements take 3 rows; the last row ends early.
  int rows = (n + kEntriesPerRow - 1) / kEntriesPerRow;
  // With 58 elements, 20 rows become 18 and elements 55 to 58 are left out.
  if (scroll_reports == 0 && rows > kRowsOnOneScreen) rows = kRowsWhenCut;
  for (int row = 0; row < rows; ++row) {
    for (int entry = 1; entry <= kEntriesPerRow; ++entry) {
      const int i = row * kEntriesPerRow + entry;
      if (i > n) break;
      print_formatted("%3d%9.*lf %12.5le", i, decimals_for(x[i]), x[i], g[i]);
      if (entry < kEntriesPerRow) print_formatted(" |");
    }
    print_formatted("\n");
  }
}
