#pragma once

#include <optional>
#include <string>
#include <vector>

// Where one jitter start ended: its objective, whether its fit converged, and its estimates of
// the active parameters (in the order of the parameter list the caller gives).
struct start_end {
  int id = 0;
  double f = 0;
  bool converged = false;
  std::vector<double> values;
};

// Two objectives are the same minimum when |f - reference| <= tolerance * max(|reference|, 1):
// relative for objectives above 1, absolute below, so that an f near 0 is not split by noise.
bool same_objective(double f, double reference, double tolerance);

// One distinct minimum: its least f, the converged starts that ended in it (ascending id),
// the starts that did not converge but ended within the tolerance of its f, and the range of
// each parameter over its converged starts.
struct objective_minimum {
  double f = 0;
  std::vector<int> starts;
  std::vector<int> not_converged;
  std::vector<double> low;
  std::vector<double> high;
};

// The distinct minima among the converged starts, lowest f first. The converged starts are
// taken in ascending f; a start opens a new minimum when its f is not the same objective as
// the least f of the current one, so a minimum spans the tolerance above its own f and no
// chain of near neighbours can merge two minima. A start that did not converge opens none;
// it is listed with the first minimum whose f it reaches.
std::vector<objective_minimum> distinct_minima(const std::vector<start_end>& ends,
                                               double tolerance);

// A parameter as the ridge check sees it: its bounds (none for an unbounded parameter) and
// the base fit's value.
struct parameter_extent {
  std::string name;
  std::optional<double> lower;
  std::optional<double> upper;
  double base = 0;
};

// A parameter that a minimum leaves undetermined: its range over the minimum's converged
// starts, its width (parameter_width) and the range as a share of it.
struct flat_ridge {
  std::string name;
  double low = 0;
  double high = 0;
  double width = 0;
  double share = 0;
};

// The width a parameter's range is measured against: its bound range (upper - lower), or
// max(|base|, 1) for a parameter without bounds.
double parameter_width(const parameter_extent& parameter);

// The parameters whose range over the minimum's converged starts is more than share_limit of
// their width: at one value of f they take values far apart, so the objective is flat along
// them. A minimum reached by one start has no range and flags none.
std::vector<flat_ridge> flat_ridges(const objective_minimum& minimum,
                                    const std::vector<parameter_extent>& parameters,
                                    double share_limit);
