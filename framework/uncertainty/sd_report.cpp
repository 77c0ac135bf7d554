/*
 * Writes the ".std" and ".cor" reports of estimates, standard deviations and correlations.
 * write_sd_report reads the covariance and the derivatives of the reported quantities from earlier
 * stages' files, joins them into one covariance over all elements, and collects everything in a
 * report_contents that both writers print. One numbering runs through it all: the n active
 * parameter elements come first, then the m reported elements. The deviations are also stored for
 * later use outside the two files.
 */
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "base/text_output_file.h"
#include "framework/core/initial_params.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/covariance_file.h"
#include "framework/uncertainty/dependent_derivatives.h"
#include "framework/uncertainty/joint_covariance.h"
#include "framework/uncertainty/sd_report_lines.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"

namespace {

// One object of the standard-deviation report: an active parameter object or a reported
// quantity, with its element count.
struct report_object {
  adstring label;
  int size;
};

// The order fixed here must match the rows of the joint covariance and element_values, or labels
// would stand beside the wrong numbers. Inactive parameters are left out because they have no
// elements among the first n.
std::vector<report_object> list_report_objects() {
  std::vector<report_object> objects;
  for (int i = 0; i < parameter_registry::size(); ++i) {
    const initial_params& parameter = parameter_registry::object(i);
    if (parameter.active()) objects.push_back({parameter.label(), parameter.size()});
  }
  for (int i = 0; i < sd_registry().size(); ++i) {
    objects.push_back({sd_registry().object(i).label(), sd_registry().object(i).size()});
  }
  return objects;
}

// One label per element: an object of size 3 labels three consecutive elements.
std::vector<adstring> element_labels(const std::vector<report_object>& objects) {
  // Elements count from 1 but this vector from 0, so element l has its label at l - 1.
  std::vector<adstring> labels;
  for (const report_object& object : objects)
    labels.insert(labels.end(), object.size, object.label);
  return labels;
}

// The longest label sets the width of the label column in both files; the result is 0 when there
// are no objects.
int longest_label(const std::vector<report_object>& objects) {
  int longest = 0;
  for (const report_object& object : objects) longest = std::max(longest, object.label.length());
  return longest;
}

// The parameters' own values, then the reported quantities'.
dvector element_values(int n, int element_count) {
  dvector values(1, element_count);
  parameter_registry::copy_model_values(values);
  // The reported quantities begin right after the n parameter elements. The loop does not change
  // index itself and counts on copy_value to move it past what was written.
  int index = n + 1;
  for (int i = 0; i < sd_registry().size(); ++i) sd_registry().object(i).copy_value(values, index);
  return values;
}

// A parameter needs a positive variance; a reported quantity may have none at all.
dvector standard_deviations(const std::vector<dvector>& rows, int n) {
  const int element_count = static_cast<int>(rows.size());
  dvector deviations(1, element_count);
  for (int l = 1; l <= element_count; ++l) {
    // Row l holds the covariances of element l with elements 1 to l, so its last entry is the
    // variance.
    const double variance = rows[l - 1](l);
    const bool impossible = l <= n ? !(variance > 0.0) : variance < 0.0;
    if (impossible) {
      std::cerr << "Estimated covariance matrix may not be positive definite\n";
      // The run ends here before either report file is opened, so no report with impossible
      // deviations is written.
      fatal_exit(1);
    }
    deviations(l) = variance == 0.0 ? 0.0 : std::sqrt(variance);
  }
  return deviations;
}

// Reported elements are renumbered from 1 for store_sd_values: with n = 5, element 6 becomes entry
// 1.
void store_reported_deviations(const dvector& deviations, int n) {
  dvector reported(1, deviations.indexmax() - n);
  for (int k = 1; k <= reported.indexmax(); ++k) reported(k) = deviations(n + k);
  store_sd_values(reported);
}

dvector correlations(const dvector& covariances, const dvector& deviations) {
  // A row's length tells which element it belongs to, so no separate index has to be passed.
  const int l = covariances.indexmax();
  dvector row(1, l);
  for (int p = 1; p <= l; ++p) {
    // An element without variance gets 0 throughout, even with itself, which avoids dividing by
    // zero.
    if (deviations(l) == 0.0 || deviations(p) == 0.0) {
      row(p) = 0.0;
    } else if (p == l) {
      // Set directly, because the covariances passed in were rounded and the deviations were not,
      // so the quotient might miss 1 slightly.
      row(p) = 1.0;
    } else {
      // A covariance of 1.5 with deviations 2 and 1.5 gives 0.5.
      row(p) = covariances(p) / (deviations(l) * deviations(p));
    }
  }
  return row;
}

// What the two files print, gathered once so that they agree. values and deviations are numbered
// from 1 to n + m, while labels and rounded_covariances are vectors numbered from 0.
struct report_contents {
  std::vector<adstring> labels;
  int longest_label;
  dvector values;
  dvector deviations;
  // The covariance rows after their passage through the temporary work file. Only the correlations
  // are computed from them.
  std::vector<dvector> rounded_covariances;
  double log_determinant;
};

void write_std_file(const report_contents& report) {
  const std::string name = report_file_name(".std");
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    // Only this file is given up; write_sd_report still goes on to ".cor".
    return;
  }
  file << std_header(report.longest_label) << '\n';
  for (int l = 1; l <= report.values.indexmax(); ++l) {
    file << element_columns(l, report.labels[l - 1], report.longest_label, report.values(l),
                            report.deviations(l))
         << '\n';
  }
  file.close();
}

void write_cor_file(const report_contents& report) {
  const std::string name = report_file_name(".cor");
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  const int element_count = report.values.indexmax();
  file << " The logarithm of the determinant of the hessian = " << report.log_determinant << '\n'
       << cor_header(report.longest_label, element_count) << '\n';
  for (int l = 1; l <= element_count; ++l) {
    // The first columns are the same as in ".std". Row l then adds l correlations, so the file
    // shows the lower triangle with its diagonal.
    file << element_columns(l, report.labels[l - 1], report.longest_label, report.values(l),
                            report.deviations(l))
         << correlation_columns(correlations(report.rounded_covariances[l - 1], report.deviations))
         << '\n';
  }
  file.close();
}

}  // namespace

void write_sd_report() {
  const int n = parameter_registry::count_active_variables();
  const int m = sd_total_size();
  const std::vector<report_object> report_objects = list_report_objects();

  // The estimate is taken on the scale of the independent variables, because the transform
  // derivatives in slopes are evaluated at that point.
  dvector estimate(1, n);
  parameter_registry::copy_to_independent(estimate);
  const dmatrix covariance = read_covariance_file(n);
  dvector slopes(1, n);
  parameter_registry::transform_derivative(slopes, estimate);
  const dmatrix jacobian = read_dependent_derivatives(n, m);

  const std::vector<dvector> rows = joint_covariance(covariance, slopes, jacobian);
  report_contents report;
  // The deviations come from the rows at full precision; the rounding two steps further down
  // affects only the correlations.
  report.deviations = standard_deviations(rows, n);
  store_reported_deviations(report.deviations, n);
  report.rounded_covariances = round_trip_through_file(rows, n, work_file_name(".tmp"));
  report.labels = element_labels(report_objects);
  report.longest_label = longest_label(report_objects);
  report.values = element_values(n, n + m);
  report.log_determinant = hessian_log_determinant(covariance, slopes);
  write_std_file(report);
  write_cor_file(report);
}
