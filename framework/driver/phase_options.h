#pragma once

// The phase loop's command-line options that are read once, before the first phase.
struct phase_options {
  int last_phase = 1;
  // "-crit": replaces every phase's convergence criterion when positive.
  double gradient_tolerance = 0.0;
  bool gradient_tolerance_given = false;
};

// Reads "-maxph", "-maxfn" (into max_evaluations), "-crit" and "-phase" (which sets
// current_phase), printing their usage messages.
phase_options read_phase_options(int& max_evaluations);

// "-crit": true, with the value, when it gives a positive number; otherwise its usage
// message when it is present.
bool read_criterion_option(double& criterion);

// "-dd": the trial evaluation at which the derivative checker starts, when given a value.
void read_check_at_evaluation(int& check_at_evaluation);

// "-iprint": the minimizer's print interval, when given a value; its usage message when not.
void read_print_interval(int& print_interval);

// "-lmn": the history length of the limited-memory minimizer, 10 unless a positive value
// is given; read in every phase.
int read_history_length();
