#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "framework/estimation/fmm.h"
#include "linalg/dvector.h"

// Value of a test objective at x, its gradient written into g.
using objective = std::function<double(const dvector& x, dvector& g)>;

// sum over i of i·(x_i - i)², smallest (0) at x_i = i.
double scaled_quadratic(const dvector& x, dvector& g);

// 100·(x_2 - x_1²)² + (1 - x_1)², smallest (0) at (1, 1).
double rosenbrock(const dvector& x, dvector& g);

dvector vector_of(std::initializer_list<double> values);

// The caller's loop of the reverse-communication protocol: evaluates whenever fmin asks,
// until it stops. On a minimizer that has stopped it runs a new minimization from x.
// Returns the number of evaluations made.
int run_minimizer(fmm& minimizer, double& f, dvector& x, dvector& g, const objective& evaluate);

// A minimization of scaled_quadratic in three variables from 0, as a child process runs it
// for the console tests.
struct console_run {
  int check_at_evaluation = -1;
  int print_interval = 0;
  // Evaluations (counted from 1, the start evaluation included) during which the console
  // interrupt arrives.
  std::vector<int> interrupted_evaluations;
  // Prints "evaluation k" as each evaluation starts.
  bool announce_evaluations = false;
};

// Runs the minimization and prints "stopped: quit_request Q exit_code E evaluations K".
void run_console_minimization(const console_run& run);

// How many times text occurs in output.
int count_of(const std::string& output, const std::string& text);

// Collects everything printed through print_hook while it lives.
class print_capture {
 public:
  print_capture();
  ~print_capture();
  const std::string& text() const;

 private:
  print_function saved_hook_;
};
