#include "tools/report/report_builder.h"

#include <cmath>
#include <cstdio>

#include "model/parameter_table.h"
#include "tools/report/advice_bounds.h"
#include "tools/report/advice_section.h"
#include "tools/report/bound_marks.h"
#include "tools/report/chain_targets.h"
#include "tools/report/convergence_section.h"
#include "tools/report/distinct_runs.h"
#include "tools/report/estimates.h"
#include "tools/report/fit_series.h"
#include "tools/report/input_error.h"
#include "tools/report/mcmc_section.h"
#include "tools/report/model_session.h"
#include "tools/report/parameter_files.h"
#include "tools/report/printed_digits.h"
#include "tools/report/provenance.h"
#include "tools/report/residual_tests.h"
#include "tools/report/run_files.h"
#include "tools/report/uncertainty_inputs.h"

namespace {

// The negative log-likelihood and AICc the model prints with every evaluation ("aic", kept
// under its old name too), counting the model's declared parameters; and the AICc of the
// parameters the run estimated where that count differs.
nlohmann::ordered_json objective_summary(const model_session& session) {
  const double f = session.evaluate(session.estimate());
  const model_parameters& model = session.model();
  const double p = value(model.p);
  const double y = value(model.y);
  const likelihood_summary fit = model.likelihood();
  const double nll = fit.negative_log_likelihood;
  nlohmann::ordered_json summary = {{"f", f},          {"nll", nll},        {"aic", fit.aic},
                                    {"aicc", fit.aic}, {"observations", y}, {"parameters", p}};
  if (session.active_count() != static_cast<int>(p)) {
    summary["estimated_parameters"] = session.active_count();
    summary["aicc_estimated"] = model.likelihood(session.active_count()).aic;
  }
  if (!std::isfinite(nll)) summary["reason"] = "the log-likelihood needs an objective above 0";
  return summary;
}

// Data other than the fit's give the estimates another objective; "-ind" leaves no trace of
// its file, so this is the only place where a wrong NAME.dat shows.
void check_objective_of_the_fit(const nlohmann::ordered_json& objective,
                                const parameter_file_header& header, const run_files& run) {
  const double f = objective["f"].get<double>();
  if (agrees_to_printed_digits(f, header.objective_text)) return;
  char computed[32];
  std::snprintf(computed, sizeof computed, "%.9g", f);
  throw input_error(run.data(), std::string("gives the objective ") + computed + " at " +
                                    run.binary_parameters().filename().string() + ", but " +
                                    run.text_parameters().filename().string() + " records " +
                                    header.objective_text +
                                    ": these are not the data the run was fitted to (for a run "
                                    "made with -ind FILE, give FILE with --data)");
}

// A run made with -ctl estimates other parameters than the model's table says; without its
// record the report would take the estimate for the wrong model.
void check_estimated_parameters(const model_session& session, const parameter_file_header& header,
                                const run_files& run) {
  if (header.active_count == session.active_count()) return;
  throw input_error(
      run.text_parameters(),
      "records " + std::to_string(header.active_count) + " estimated parameters, but the model " +
          (session.control_file().empty()
               ? std::string("")
               : "with the controls of " + run.control_record().filename().string() + " ") +
          "has " + std::to_string(session.active_count()) +
          " in its last phase: the run ended before its last phase, or was made with -ctl and " +
          run.control_record().filename().string() + " is not the record of its controls");
}

// The chains' saved states, each cut to the shortest, as mcmc_section uses them; none when
// the runs saved no chain.
std::vector<std::vector<std::vector<double>>> saved_draws(const std::vector<run_files>& runs,
                                                          int n) {
  std::vector<std::vector<std::vector<double>>> chains;
  for (const run_files& run : runs) chains.push_back(read_chain(run, n).draws);
  std::size_t draws = chains.front().size();
  for (const auto& chain : chains) draws = std::min(draws, chain.size());
  for (auto& chain : chains) chain.resize(draws);
  return chains;
}

nlohmann::ordered_json availability(const input_availability& status) {
  return {{"available", status.available},
          {"reason",
           status.available ? nlohmann::ordered_json() : nlohmann::ordered_json(status.reason)}};
}

}  // namespace

nlohmann::ordered_json build_report(const report_request& request) {
  std::vector<run_files> runs;
  for (const std::filesystem::path& directory : request.directories) {
    if (!std::filesystem::is_directory(directory))
      throw input_error(directory, "is not a directory");
    runs.emplace_back(directory, request.base_name, request.data_file);
  }
  refuse_repeated_directories(request.directories);
  const run_files& run = runs.front();

  std::vector<input_file_record> inputs;
  for (const run_files& other : runs) {
    if (!std::filesystem::is_regular_file(other.data())) {
      throw input_error(other.data(), "not found (the run's data file)");
    }
    inputs.push_back(record_input_file(other.data()));
    if (inputs.back().sha256 != inputs.front().sha256) {
      throw input_error(other.data(), "differs from " + inputs.front().file +
                                          ": chains of different data cannot be pooled");
    }
  }
  const parameter_file_header header = read_parameter_file_header(run.text_parameters());
  inputs.push_back(record_input_file(run.text_parameters()));
  const std::vector<double> natural_values =
      read_binary_parameters(run.binary_parameters(), parameter_count);
  inputs.push_back(record_input_file(run.binary_parameters()));

  const model_session session(run);
  check_estimated_parameters(session, header, run);
  if (!session.control_file().empty()) inputs.push_back(record_input_file(run.control_record()));
  uncertainty_inputs uncertainty = load_uncertainty_inputs(run, session, natural_values);
  // The covariance of NLL = (y/2) log f rather than of f: (2 f̂ / y) times shoal's.
  const double f_hat = session.evaluate(session.estimate());
  const double observations = value(session.model().y);
  const double sd_scale = std::sqrt(2.0 * f_hat / observations);
  uncertainty.covariance *= sd_scale * sd_scale;
  for (const std::filesystem::path& file : uncertainty.files_read)
    inputs.push_back(record_input_file(file));

  nlohmann::ordered_json report = {{"schema", 2},
                                   {"program", "shoal-report"},
                                   {"version", report_version},
                                   {"created", utc_timestamp()}};
  report["objective"] = objective_summary(session);
  check_objective_of_the_fit(report["objective"], header, run);
  report["parameters"] = parameter_estimates(session, natural_values, uncertainty, sd_scale);
  report["sd_report"] = sd_report_rows(uncertainty);
  report["correlations"] = correlation_section(session, uncertainty);
  report["convergence"] = convergence_section(session, uncertainty, header, report["parameters"],
                                              report["correlations"]);
  nlohmann::ordered_json fit = fit_series(session, uncertainty.covariance);
  refuse_repeated_chains(runs);
  report["mcmc"] = mcmc_section(runs, session, fit);
  mark_parameters_at_bounds(report["parameters"], report["mcmc"]);
  withhold_bands_at_bounds(fit, report["parameters"]);
  report["residual_tests"] = residual_tests(fit);
  report["residual_joint_rmse"] = joint_residual_rmse(fit);
  report["fit"] = std::move(fit);
  const bool posterior = report["mcmc"]["available"].get<bool>();
  report["uncertainty"] = {{"method", posterior ? "posterior" : "delta"},
                           {"target", posterior ? sampled_target(runs) : "nll"},
                           {"sigma_hat", std::sqrt(f_hat / observations)},
                           {"sd_scale", sd_scale}};
  advice_uncertainty advice_basis;
  advice_basis.covariance = uncertainty.covariance;
  if (posterior) advice_basis.chains = saved_draws(runs, session.active_count());
  nlohmann::ordered_json advice = advice_sections(session, request.advice, advice_basis);
  for (auto& [key, section] : advice.items()) report[key] = std::move(section);
  withhold_advice_at_bounds(report);
  if (report["mcmc"]["available"].get<bool>()) {
    for (const run_files& chain_run : runs) {
      inputs.push_back(record_input_file(chain_run.saved_chain()));
      if (std::filesystem::exists(chain_run.chain_target()))
        inputs.push_back(record_input_file(chain_run.chain_target()));
    }
  }
  report["sections"] = {
      {"sd_report", availability(uncertainty.sd_report)},
      {"covariance", availability(uncertainty.covariance_status)},
      {"hessian", availability(uncertainty.hessian_status)},
      {"mcmc", {{"available", report["mcmc"]["available"]}, {"reason", report["mcmc"]["reason"]}}}};
  report["run"] = {{"directories", nlohmann::ordered_json::array()},
                   {"base_name", request.base_name},
                   {"years", session.model().nyrs},
                   {"active_parameters", session.active_count()},
                   {"control_file", session.control_file().empty()
                                        ? nlohmann::ordered_json()
                                        : nlohmann::ordered_json(session.control_file())},
                   {"last_phase_header",
                    {{"active_count", header.active_count},
                     {"objective", header.objective},
                     {"max_gradient", header.max_gradient}}}};
  for (const std::filesystem::path& directory : request.directories) {
    std::filesystem::path absolute = std::filesystem::absolute(directory).lexically_normal();
    if (absolute.filename().empty()) absolute = absolute.parent_path();
    report["run"]["directories"].push_back(absolute.string());
  }
  report["inputs"] = nlohmann::ordered_json::array();
  for (const input_file_record& record : inputs)
    report["inputs"].push_back(input_file_entry(record));
  return report;
}
