#include "tools/report/mcmc_section.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "framework/core/parameter_registry.h"
#include "framework/uncertainty/saved_chain.h"
#include "model/parameter_table.h"
#include "tools/report/bracketed_quantiles.h"
#include "tools/report/chain_console.h"
#include "tools/report/chain_diagnostics.h"
#include "tools/report/fit_series.h"
#include "tools/report/input_error.h"
#include "tools/report/mcmc_verdict.h"
#include "tools/report/model_session.h"
#include "tools/report/parallel_each.h"

namespace {

constexpr int density_bins = 40;

nlohmann::ordered_json unavailable(const std::string& reason) {
  return {{"available", false},
          {"reason", reason},
          {"chains", 0},
          {"draws_per_chain", 0},
          {"parameters", nlohmann::ordered_json::array()}};
}

double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double standard_deviation(const std::vector<double>& values) {
  if (values.size() < 2) return std::nan("");
  const double m = mean(values);
  double sum = 0.0;
  for (double v : values) sum += (v - m) * (v - m);
  return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

// Every step-th draw of each chain, so that the traces stay light on the page.
nlohmann::ordered_json thinned_traces(const chain_draws& chains) {
  nlohmann::ordered_json traces = nlohmann::ordered_json::array();
  for (const std::vector<double>& chain : chains) {
    const std::size_t step = std::max<std::size_t>(
        1, (chain.size() + trace_points_per_chain - 1) / trace_points_per_chain);
    nlohmann::ordered_json trace = {{"step", step}, {"values", nlohmann::ordered_json::array()}};
    for (std::size_t k = 0; k < chain.size(); k += step) trace["values"].push_back(chain[k]);
    traces.push_back(trace);
  }
  return traces;
}

// A histogram of the pooled draws scaled to a density.
nlohmann::ordered_json density(const std::vector<double>& pooled) {
  const auto [low_it, high_it] = std::minmax_element(pooled.begin(), pooled.end());
  const double low = *low_it;
  const double high = *high_it;
  const double width = high > low ? (high - low) / density_bins : 1.0;
  std::vector<double> counts(density_bins, 0.0);
  for (double v : pooled) {
    const int bin = std::min(density_bins - 1, static_cast<int>((v - low) / width));
    counts[bin] += 1.0;
  }
  nlohmann::ordered_json bins = nlohmann::ordered_json::array();
  for (int b = 0; b < density_bins; ++b) {
    bins.push_back({{"x0", low + b * width},
                    {"x1", low + (b + 1) * width},
                    {"density", counts[b] / (static_cast<double>(pooled.size()) * width)}});
  }
  return bins;
}

// The share of saved states that differ from the one before: a lower bound of how often
// the sampler moved between two saves.
double moved_share(const chain_draws& first_parameter_chains, std::size_t draws) {
  double moved = 0.0;
  double pairs = 0.0;
  for (const std::vector<double>& chain : first_parameter_chains) {
    for (std::size_t k = 1; k < draws; ++k) {
      moved += chain[k] != chain[k - 1] ? 1.0 : 0.0;
      pairs += 1.0;
    }
  }
  return pairs > 0 ? moved / pairs : std::nan("");
}

std::vector<chain_diagnosis> diagnose_each(const std::vector<chain_draws>& parameters) {
  std::vector<chain_diagnosis> diagnoses(parameters.size());
  for_each_index(parameters.size(), [&](std::size_t j) { diagnoses[j] = diagnose(parameters[j]); });
  return diagnoses;
}

void add_posterior_bands(const std::vector<saved_states>& chains, std::size_t draws,
                         const model_session& session, nlohmann::ordered_json& fit) {
  const int years = session.model().nyrs;
  const int n = session.active_count();
  const std::size_t series = static_cast<std::size_t>(fitted_series_count * years);
  const std::size_t positions = chains.size() * draws;
  bracketed_quantiles quantiles_of_draws(series, positions, {0.025, 0.5, 0.975});
  dvector state(1, n);
  std::vector<double> values(series);
  const auto predictions_at = [&](std::size_t position) {
    const std::vector<double>& draw = chains[position / draws].draws[position % draws];
    for (int j = 0; j < n; ++j) state(j + 1) = draw[static_cast<std::size_t>(j)];
    session.evaluate_natural(state);
    const Eigen::MatrixXd predictions = predicted_biomass(session);
    for (int s = 0; s < fitted_series_count; ++s) {
      for (int t = 0; t < years; ++t)
        values[static_cast<std::size_t>(s * years + t)] = predictions(s, t);
    }
    return values.data();
  };
  for (std::size_t k = 0; k < positions; k += quantiles_of_draws.stride())
    quantiles_of_draws.add_sample(predictions_at(k));
  while (!quantiles_of_draws.settled()) {
    for (std::size_t k = 0; k < positions; ++k) quantiles_of_draws.add(predictions_at(k));
  }
  const std::vector<std::vector<double>> bands = quantiles_of_draws.results();
  for (nlohmann::ordered_json& series : fit) {
    if (series["kind"] != "biomass") continue;
    const auto found = std::find(fitted_series_names.begin(), fitted_series_names.end(),
                                 series["series"].get<std::string>());
    const int s = static_cast<int>(found - fitted_series_names.begin());
    nlohmann::ordered_json band = nlohmann::ordered_json::array();
    nlohmann::ordered_json median = nlohmann::ordered_json::array();
    for (int t = 0; t < years; ++t) {
      const std::vector<double>& q = bands[static_cast<std::size_t>(s * years + t)];
      band.push_back({q[0], q[2]});
      median.push_back(q[1]);
    }
    series["posterior95"] = band;
    series["posterior_median"] = median;
  }
  // An area's biomass is a fixed share of its stock's total, so its quantiles are too.
  for (nlohmann::ordered_json& area : fit) {
    if (area["kind"] != "area biomass") continue;
    const std::string total_name = area["series"].get<std::string>().substr(0, 1) + "_tot";
    for (const nlohmann::ordered_json& total : fit) {
      if (total["kind"] != "biomass" || total["series"] != total_name) continue;
      nlohmann::ordered_json band = nlohmann::ordered_json::array();
      for (int t = 0; t < years; ++t) {
        const double share =
            area["predicted"][t].get<double>() / total["predicted"][t].get<double>();
        band.push_back({share * total["posterior95"][t][0].get<double>(),
                        share * total["posterior95"][t][1].get<double>()});
      }
      area["posterior95"] = band;
    }
  }
  // The replay leaves the model at the last state; the estimate is what later readers expect.
  session.evaluate(session.estimate());
}

// The mean of the chains' last printed rates, when every chain left its console log.
void add_acceptance_rate(const std::vector<run_files>& runs, nlohmann::ordered_json& section) {
  double sum = 0;
  for (const run_files& run : runs) {
    const std::optional<double> rate =
        acceptance_rate_from_console(run.directory() / chain_console_log);
    if (!rate) {
      section["acceptance_rate_reason"] =
          "shoal shows the acceptance rate only on the console, and " +
          (run.directory() / chain_console_log).string() + " holds no line of it";
      return;
    }
    sum += *rate;
  }
  section["acceptance_rate"] = sum / static_cast<double>(runs.size());
}

}  // namespace

saved_states read_chain(const run_files& run, int n) {
  const std::filesystem::path file = run.saved_chain();
  saved_chain_contents contents;
  switch (read_saved_chain(file.string(), contents)) {
    case saved_chain_status::cannot_open:
      throw input_error(file, "cannot be opened for reading");
    case saved_chain_status::no_count:
      throw input_error(file, "too short to hold the number of parameters");
    case saved_chain_status::ok:
      break;
  }
  if (contents.parameter_count != n) {
    throw input_error(file, "holds states of " + std::to_string(contents.parameter_count) +
                                " parameters; the run's last phase has " + std::to_string(n));
  }
  saved_states states;
  states.incomplete_last_record = contents.incomplete_last_record;
  for (int k = 0; k < contents.state_count(); ++k) {
    const auto begin = contents.values.begin() + static_cast<long>(k) * n;
    states.draws.emplace_back(begin, begin + n);
    for (double v : states.draws.back()) {
      if (!std::isfinite(v)) {
        throw input_error(file,
                          "state " + std::to_string(k + 1) + " holds a value that is not finite");
      }
    }
  }
  if (states.draws.empty()) throw input_error(file, "holds no saved state");
  return states;
}

nlohmann::ordered_json mcmc_section(const std::vector<run_files>& runs,
                                    const model_session& session, nlohmann::ordered_json& fit) {
  std::vector<std::string> missing;
  for (const run_files& run : runs) {
    if (!std::filesystem::exists(run.saved_chain())) missing.push_back(run.saved_chain().string());
  }
  if (missing.size() == runs.size()) {
    return unavailable(runs.front().saved_chain().filename().string() +
                       " not found: the run saved no chain (-mcmc with -mcsave)");
  }
  if (!missing.empty())
    throw input_error(missing.front(), "not found, while the other runs have a chain");
  // A chain cannot be checked against the estimates by its values: only its age tells that
  // it was sampled before them, from an earlier fit.
  for (const run_files& run : runs) {
    if (run.older_than_estimate(run.saved_chain())) {
      return unavailable(run.saved_chain().string() + " is older than " +
                         run.binary_parameters().filename().string() +
                         ": it was left by an earlier run");
    }
  }

  const int n = session.active_count();
  std::vector<saved_states> chains;
  for (const run_files& run : runs) chains.push_back(read_chain(run, n));
  std::size_t draws = chains.front().draws.size();
  for (const saved_states& chain : chains) draws = std::min(draws, chain.draws.size());

  nlohmann::ordered_json section = {{"available", true},
                                    {"reason", nullptr},
                                    {"chains", chains.size()},
                                    {"draws_per_chain", draws},
                                    {"acceptance_rate", nullptr},
                                    {"acceptance_rate_reason", nullptr},
                                    {"parameters", nlohmann::ordered_json::array()},
                                    {"notes", nlohmann::ordered_json::array()}};
  add_acceptance_rate(runs, section);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    if (chains[c].draws.size() > draws) {
      section["notes"].push_back(runs[c].saved_chain().string() + ": only the first " +
                                 std::to_string(draws) + " of " +
                                 std::to_string(chains[c].draws.size()) +
                                 " states are used, as many as the shortest chain has");
    }
    if (chains[c].incomplete_last_record) {
      section["notes"].push_back(
          runs[c].saved_chain().string() +
          ": an incomplete last state (a chain that ended early) is left out");
    }
  }

  const std::vector<std::string> labels = parameter_registry::active_labels();
  std::vector<chain_draws> parameter_chains(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    for (const saved_states& chain : chains) {
      std::vector<double> values;
      values.reserve(draws);
      for (std::size_t k = 0; k < draws; ++k)
        values.push_back(chain.draws[k][static_cast<std::size_t>(j)]);
      parameter_chains[static_cast<std::size_t>(j)].push_back(std::move(values));
    }
  }
  const std::vector<chain_diagnosis> diagnoses = diagnose_each(parameter_chains);
  std::vector<named_diagnosis> named;
  for (int j = 0; j < n; ++j)
    named.push_back({labels[static_cast<std::size_t>(j)], diagnoses[static_cast<std::size_t>(j)]});
  const convergence_verdict verdict = judge_chains(named, static_cast<int>(chains.size()));
  section["verdict"] = verdict.verdict;
  section["reasons"] = verdict.reasons;
  for (int j = 0; j < n; ++j) {
    const chain_draws& one_parameter = parameter_chains[static_cast<std::size_t>(j)];
    std::vector<double> pooled;
    for (const std::vector<double>& values : one_parameter)
      pooled.insert(pooled.end(), values.begin(), values.end());
    if (j == 0) section["moved_share"] = moved_share(one_parameter, draws);
    const chain_diagnosis& diagnosis = diagnoses[static_cast<std::size_t>(j)];
    const std::vector<double> q = quantiles(pooled, {0.025, 0.5, 0.975});
    section["parameters"].push_back({{"name", labels[static_cast<std::size_t>(j)]},
                                     {"mean", mean(pooled)},
                                     {"sd", standard_deviation(pooled)},
                                     {"q2.5", q[0]},
                                     {"q50", q[1]},
                                     {"q97.5", q[2]},
                                     {"ess_bulk", diagnosis.ess_bulk},
                                     {"ess_tail", diagnosis.ess_tail},
                                     {"rhat", diagnosis.rhat},
                                     {"trace", thinned_traces(one_parameter)},
                                     {"density", density(pooled)}});
    if (!std::isfinite(diagnosis.ess_bulk) || !std::isfinite(diagnosis.ess_tail) ||
        !std::isfinite(diagnosis.rhat)) {
      section["parameters"].back()["diagnostics_reason"] =
          "ESS and R-hat need at least 4 draws per chain that are not all equal";
    }
  }
  add_posterior_bands(chains, draws, session, fit);
  return section;
}
