#pragma once

#include <Eigen/Dense>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/report/sd_report_file.h"

class model_session;
class run_files;

// Whether an optional input can be used, and why not.
struct input_availability {
  bool available = false;
  std::string reason;
};

// The uncertainty files of the run, each used only when it belongs to the final estimates:
// a directory keeps the work files of an earlier full run when a later run stops after
// estimation (-est), and those must not pass for this run's.
struct uncertainty_inputs {
  std::vector<sd_report_row> sd_rows;
  input_availability sd_report;
  // Of the independent variables (the minimizer's scale), n×n.
  Eigen::MatrixXd covariance;
  input_availability covariance_status;
  // Symmetrized, as the inverse stage uses it.
  Eigen::MatrixXd hessian;
  input_availability hessian_status;
  // The files read, for the provenance.
  std::vector<std::filesystem::path> files_read;
};

// A file that exists but is cut short or garbled is an input_error.
uncertainty_inputs load_uncertainty_inputs(const run_files& run, const model_session& session,
                                           const std::vector<double>& natural_values);

// d(natural value)/d(independent variable) of each active parameter at the estimate.
Eigen::VectorXd transform_derivatives(const model_session& session);
