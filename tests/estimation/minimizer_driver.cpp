/*
 * Supplies test objectives with known minimizers, a loop that drives an fmm by reverse
 * communication, and helpers that collect and search printed text. On each round the minimizer
 * sets the point, and the value and gradient found there go back to it on the next call. Captures
 * share one buffer filled through print_hook, so a second capture clears the text of the first.
 */
#include "minimizer_driver.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "base/hooks.h"

namespace {

std::string captured_text;

void append_to_capture(const char* text) {
  captured_text += text;
}

}  // namespace

double scaled_quadratic(const dvector& x, dvector& g) {
  // The minimum is 0 at x[i] = i; from the origin with three variables f = 1 + 8 + 27 = 36 and g =
  // (-2, -8, -18).
  double f = 0.0;
  for (int i = 1; i <= x.indexmax(); ++i) {
    const double d = x[i] - i;
    f += i * d * d;
    g[i] = 2.0 * i * d;
  }
  return f;
}

double rosenbrock(const dvector& x, dvector& g) {
  const double valley = x[2] - x[1] * x[1];
  g[1] = -400.0 * x[1] * valley - 2.0 * (1.0 - x[1]);
  g[2] = 200.0 * valley;
  return 100.0 * valley * valley + (1.0 - x[1]) * (1.0 - x[1]);
}

dvector vector_of(std::initializer_list<double> values) {
  dvector v(1, static_cast<int>(values.size()));
  int i = 1;
  for (double value : values) v[i++] = value;
  return v;
}

int run_minimizer(fmm& minimizer, double& f, dvector& x, dvector& g, const objective& evaluate) {
  int evaluations = 0;
  do {
    minimizer.fmin(f, x, g);
    // Zero calls fmin again without an evaluation; a negative code ends the loop.
    if (minimizer.return_code() > 0) {
      f = evaluate(x, g);
      ++evaluations;
    }
  } while (minimizer.return_code() >= 0);
  return evaluations;
}

// Matches do not overlap: "aa" occurs twice in "aaaa". The text must not be empty, since the
// search position would never advance.
int count_of(const std::string& output, const std::string& text) {
  int count = 0;
  for (size_t at = output.find(text); at != std::string::npos;
       at = output.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

void run_console_minimization(const console_run& run) {
  quasi_newton_options options;
  options.check_at_evaluation = run.check_at_evaluation;
  options.print_interval = run.print_interval;
  fmm minimizer(3, options);
  dvector x = vector_of({0.0, 0.0, 0.0}), g(1, 3);
  double f = 0.0;
  int evaluations = 0;
  auto evaluate = [&](const dvector& point, dvector& gradient) {
    ++evaluations;
    if (run.announce_evaluations) std::printf("evaluation %d\n", evaluations);
    const auto& interrupted = run.interrupted_evaluations;
    if (std::find(interrupted.begin(), interrupted.end(), evaluations) != interrupted.end()) {
      // A handler that returns lets this evaluation finish, so the minimizer still receives its
      // value and gradient.
      std::raise(SIGINT);
    }
    return scaled_quadratic(point, gradient);
  };
  run_minimizer(minimizer, f, x, g, evaluate);
  std::printf("stopped: quit_request %d exit_code %d evaluations %d\n",
              minimizer.summary().quit_request, minimizer.summary().exit_code, evaluations);
  std::fflush(stdout);
}

print_capture::print_capture() : saved_hook_(print_hook) {
  captured_text.clear();
  print_hook = append_to_capture;
}

print_capture::~print_capture() {
  print_hook = saved_hook_;
}

const std::string& print_capture::text() const {
  return captured_text;
}
