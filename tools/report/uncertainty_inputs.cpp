#include "tools/report/uncertainty_inputs.h"

#include <cmath>
#include <cstdint>
#include <system_error>

#include "framework/core/binary_stream.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/matrix_work_file.h"
#include "tools/report/input_error.h"
#include "tools/report/model_session.h"
#include "tools/report/run_files.h"

namespace {

input_availability available() {
  return {true, ""};
}

input_availability unavailable(const std::string& reason) {
  return {false, reason};
}

std::string file_name(const std::filesystem::path& file) {
  return file.filename().string();
}

std::vector<double> active_values(const std::vector<double>& natural_values) {
  std::vector<double> values;
  for (int i = 0; i < parameter_registry::size(); ++i) {
    if (parameter_registry::object(i).active()) values.push_back(natural_values[i]);
  }
  return values;
}

bool close_to(double a, double b, double relative) {
  return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b)) + 1e-300;
}

input_availability check_sd_report(const std::vector<sd_report_row>& rows,
                                   const std::vector<double>& natural_values,
                                   const run_files& run) {
  const std::vector<std::string> labels = parameter_registry::active_labels();
  const std::vector<double> values = active_values(natural_values);
  if (rows.size() < labels.size()) {
    return unavailable(file_name(run.sd_report()) + " lists fewer estimates than the " +
                       std::to_string(labels.size()) + " active parameters");
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (rows[i].name != labels[i]) {
      return unavailable(file_name(run.sd_report()) + " lists " + rows[i].name +
                         " where the run has " + labels[i] + ": it belongs to another run");
    }
    // ".std" keeps five significant digits.
    if (!close_to(rows[i].value, values[i], 1e-4)) {
      return unavailable(file_name(run.sd_report()) + " holds " + labels[i] + " = " +
                         std::to_string(rows[i].value) + ", not the estimate in " +
                         file_name(run.binary_parameters()) + ": it was left by an earlier run");
    }
  }
  // Its own run's file, so a row too few means a file cut at a line end.
  const std::size_t reported = labels.size() + static_cast<std::size_t>(sd_total_size());
  if (rows.size() < reported) {
    throw input_error(run.sd_report(), "ends after " + std::to_string(rows.size()) + " of the " +
                                           std::to_string(reported) +
                                           " estimates the run reports: the file was cut short");
  }
  if (rows.size() > reported) {
    return unavailable(file_name(run.sd_report()) + " lists " + std::to_string(rows.size()) +
                       " estimates where the run reports " + std::to_string(reported) +
                       ": it belongs to another run");
  }
  return available();
}

Eigen::MatrixXd to_eigen(const dmatrix& matrix, int n) {
  Eigen::MatrixXd result(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) result(i, j) = matrix(i + 1, j + 1);
  }
  return result;
}

int32_t stored_count(const std::filesystem::path& file) {
  uistream stream(file.string());
  int32_t count = -1;
  stream >> count;
  return count;
}

// Reads a square matrix work file of n variables. A file for another count is not this
// run's; one cut short is broken.
input_availability read_matrix(const std::filesystem::path& file, int n, Eigen::MatrixXd& result) {
  dmatrix matrix;
  int rows_read = 0;
  int open_error = 0;
  switch (read_square_matrix_file(file.string(), n, matrix, rows_read, open_error)) {
    case matrix_file_status::cannot_open:
      return unavailable(file_name(file) + " not found");
    case matrix_file_status::wrong_count: {
      const int32_t count = stored_count(file);
      if (count < 0) throw input_error(file, "too short to hold the number of variables");
      return unavailable(file_name(file) + " is for " + std::to_string(count) +
                         " variables; the last phase has " + std::to_string(n) +
                         ": it belongs to another run");
    }
    case matrix_file_status::short_file:
      throw input_error(
          file, "ends after " + std::to_string(rows_read) + " of " + std::to_string(n) + " rows");
    case matrix_file_status::not_finite:
      throw input_error(file, "holds a value that is not a finite number");
    case matrix_file_status::ok:
      break;
  }
  result = to_eigen(matrix, n);
  return available();
}

// The standard deviations the Hessian gives must be those of ".std": the covariance of
// another run (two base names share the work files) is rejected without it, and the Hessian
// beside it must not pass on its age alone.
input_availability check_hessian_against_sd_report(const Eigen::MatrixXd& hessian,
                                                   const std::vector<sd_report_row>& rows,
                                                   const Eigen::VectorXd& derivatives,
                                                   const run_files& run) {
  const Eigen::LDLT<Eigen::MatrixXd> factors(hessian);
  const int n = static_cast<int>(hessian.rows());
  const Eigen::MatrixXd covariance = factors.solve(Eigen::MatrixXd::Identity(n, n));
  const bool invertible = factors.info() == Eigen::Success && factors.isPositive() &&
                          covariance.allFinite() && (factors.vectorD().array() > 0).all();
  for (int j = 0; invertible && j < n; ++j) {
    const double sd = std::sqrt(std::max(covariance(j, j), 0.0)) * std::abs(derivatives(j));
    if (!close_to(sd, rows[static_cast<std::size_t>(j)].sd, 1e-3)) {
      return unavailable(file_name(run.hessian()) + " gives " +
                         rows[static_cast<std::size_t>(j)].name +
                         " another standard deviation than " + file_name(run.sd_report()) +
                         ": it was left by another run");
    }
  }
  if (!invertible) {
    return unavailable(file_name(run.hessian()) + " is not positive definite, while " +
                       file_name(run.sd_report()) +
                       " was made from one: it was left by another run");
  }
  return available();
}

}  // namespace

Eigen::VectorXd transform_derivatives(const model_session& session) {
  const int n = session.active_count();
  dvector derivatives(1, n);
  parameter_registry::transform_derivative(derivatives, session.estimate());
  Eigen::VectorXd result(n);
  for (int j = 0; j < n; ++j) result(j) = derivatives(j + 1);
  return result;
}

uncertainty_inputs load_uncertainty_inputs(const run_files& run, const model_session& session,
                                           const std::vector<double>& natural_values) {
  uncertainty_inputs inputs;
  const int n = session.active_count();

  if (std::filesystem::exists(run.sd_report())) {
    inputs.files_read.push_back(run.sd_report());
    inputs.sd_rows = read_sd_report(run.sd_report());
    inputs.sd_report = check_sd_report(inputs.sd_rows, natural_values, run);
    if (!inputs.sd_report.available) inputs.sd_rows.clear();
  } else {
    inputs.sd_report = unavailable(file_name(run.sd_report()) +
                                   " not found: the run stopped before the standard deviations "
                                   "(-est, -nohess, or a Hessian that is not positive definite)");
  }

  if (std::filesystem::exists(run.covariance())) {
    inputs.files_read.push_back(run.covariance());
    inputs.covariance_status = read_matrix(run.covariance(), n, inputs.covariance);
    if (inputs.covariance_status.available && !inputs.sd_report.available) {
      inputs.covariance_status = unavailable(
          file_name(run.covariance()) + " cannot be tied to this run: " + inputs.sd_report.reason);
    } else if (inputs.covariance_status.available) {
      const Eigen::VectorXd s = transform_derivatives(session);
      for (int j = 0; j < n; ++j) {
        const double sd = std::sqrt(std::max(inputs.covariance(j, j), 0.0)) * std::abs(s(j));
        if (!close_to(sd, inputs.sd_rows[j].sd, 1e-3)) {
          inputs.covariance_status =
              unavailable(file_name(run.covariance()) + " gives " + inputs.sd_rows[j].name +
                          " another standard deviation than " + file_name(run.sd_report()) +
                          ": it was left by an earlier run");
          break;
        }
      }
    }
  } else {
    inputs.covariance_status = unavailable(file_name(run.covariance()) + " not found");
  }
  if (!inputs.covariance_status.available) inputs.covariance.resize(0, 0);

  if (std::filesystem::exists(run.hessian())) {
    inputs.files_read.push_back(run.hessian());
    inputs.hessian_status = read_matrix(run.hessian(), n, inputs.hessian);
    if (inputs.hessian_status.available) {
      const Eigen::MatrixXd symmetric = 0.5 * (inputs.hessian + inputs.hessian.transpose());
      inputs.hessian = symmetric;
      if (inputs.covariance_status.available) {
        const Eigen::MatrixXd product = symmetric * inputs.covariance;
        const double error = (product - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff();
        if (!(error < 1e-3)) {
          inputs.hessian_status =
              unavailable(file_name(run.hessian()) + " is not the inverse of " +
                          file_name(run.covariance()) + ": it was left by an earlier run");
        }
      } else if (inputs.sd_report.available) {
        inputs.hessian_status = check_hessian_against_sd_report(
            symmetric, inputs.sd_rows, transform_derivatives(session), run);
      } else if (run.older_than_estimate(run.hessian())) {
        // With nothing to check it against, only its age can tell.
        inputs.hessian_status =
            unavailable(file_name(run.hessian()) + " is older than " +
                        file_name(run.binary_parameters()) + ": it was left by an earlier run");
      }
    }
  } else {
    inputs.hessian_status = unavailable(
        file_name(run.hessian()) + " not found: the run made no Hessian (-est, -nohess or -noest)");
  }
  if (!inputs.hessian_status.available) inputs.hessian.resize(0, 0);
  return inputs;
}
