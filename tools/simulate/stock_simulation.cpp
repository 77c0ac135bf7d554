#include "tools/simulate/stock_simulation.h"

#include <algorithm>
#include <cmath>

#include "tools/simulate/seeded_random.h"

namespace {

// Sizes of the random variation, chosen so that the series look like survey and landings
// records: component mixes that drift a little, area shares that move slowly, harvest rates
// that vary from year to year around a rise and fall.
constexpr double component_jitter_sd = 0.1;
constexpr double share_step_sd = 0.05;
constexpr double harvest_noise_sd = 0.2;
// A harvest rate stays well below the growth rate, so no stock is fished out.
constexpr double max_harvest_of_growth = 0.6;

// Splits each observed value over the component columns of its series by positive weights
// that drift a little from year to year around a fixed mix per column.
class component_splitter {
 public:
  explicit component_splitter(seeded_random& random) : random_(random) {
    for (int c = year_column + 1; c <= data_columns; ++c) base_weight_[c] = random.uniform(0.2, 1);
  }

  // Writes value over the group's columns as the file will hold them; returns the sum the
  // model forms from those columns.
  double write(column_group group, double value, data_row& row) {
    double weight[6];
    double total_weight = 0;
    for (int i = 0; i < group.count; ++i) {
      weight[i] = base_weight_[group.first + i] * std::exp(component_jitter_sd * random_.normal());
      total_weight += weight[i];
    }
    double written_sum = 0;
    for (int i = 0; i < group.count; ++i) {
      row[group.first + i] = as_written(value * weight[i] / total_weight);
      written_sum += row[group.first + i];
    }
    return written_sum;
  }

 private:
  seeded_random& random_;
  data_row base_weight_{};
};

// The shares of a stock's biomass in the three areas: a random walk of log-weights.
class drifting_shares {
 public:
  explicit drifting_shares(seeded_random& random) {
    for (double& w : log_weight_) w = std::log(random.uniform(0.5, 1.5));
  }

  void drift(seeded_random& random) {
    for (double& w : log_weight_) w += share_step_sd * random.normal();
  }

  // Shares as observed; a stock seen nowhere keeps its drifting shares.
  void set(const double shares[3]) {
    const double total = shares[0] + shares[1] + shares[2];
    if (!(total > 0)) return;
    for (int i = 0; i < 3; ++i) log_weight_[i] = std::log(shares[i] / total);
  }

  double operator()(area a) const {
    double total = 0;
    for (double w : log_weight_) total += std::exp(w);
    return std::exp(log_weight_[static_cast<int>(a)]) / total;
  }

 private:
  double log_weight_[3];
};

// Fraction of a series' biomass caught in a year: a level drawn per series times a rise and
// fall over the years that peaks at a drawn point, with yearly noise.
class harvest_policy {
 public:
  explicit harvest_policy(seeded_random& random)
      : level_(random.uniform(0.15, 0.3)), peak_(random.uniform(0.3, 0.7)) {}

  double fraction(int year, int years, double growth_rate, seeded_random& random) const {
    const double x = years > 1 ? static_cast<double>(year - 1) / (years - 1) : 0;
    const double trend = 0.5 + 0.8 * std::exp(-square(x - peak_) / (2 * square(0.2)));
    const double noisy = level_ * trend * std::exp(harvest_noise_sd * random.normal());
    return growth_rate * std::min(noisy, max_harvest_of_growth);
  }

 private:
  static double square(double x) { return x * x; }

  double level_;
  double peak_;
};

template <class T>
T& in_area(area a, T& gb, T& gom, T& sne) {
  return a == area::GB ? gb : a == area::GOM ? gom : sne;
}

double growth_rate(const dynamics_parameters<double>& q, stock s, area a) {
  if (s == stock::P) return value(q.r_P_tot);
  if (s == stock::F) return value(q.r_F_tot);
  if (s == stock::B) return value(in_area(a, q.r_B_GB, q.r_B_GOM, q.r_B_SNE));
  return value(in_area(a, q.r_S_GB, q.r_S_GOM, q.r_S_SNE));
}

// P and F are caught per area but modelled as totals over the areas.
double& catch_series(year_catches& c, stock s, area a) {
  if (s == stock::P) return c.P_tot;
  if (s == stock::F) return c.F_tot;
  if (s == stock::B) return in_area(a, c.B_GB, c.B_GOM, c.B_SNE);
  return in_area(a, c.S_GB, c.S_GOM, c.S_SNE);
}

class stock_simulation {
 public:
  stock_simulation(const model_scale_parameters& parameters, const simulation_settings& settings)
      : q_(parameters.dynamics),
        settings_(settings),
        random_(settings.seed),
        splitter_(random_),
        shares_{drifting_shares(random_), drifting_shares(random_)},
        now_(parameters.first_year) {
    for (int i = 0; i < 4 * 3; ++i) harvest_.emplace_back(random_);
  }

  simulated_data run() {
    simulated_data result;
    const bool observed = !settings_.observed_rows.empty();
    const int years = observed ? static_cast<int>(settings_.observed_rows.size()) : settings_.years;
    for (int year = 1; year <= years; ++year) {
      if (year > 1) {
        for (drifting_shares& s : shares_) s.drift(random_);
      }
      data_row row{};
      if (observed) {
        const data_row& seen = settings_.observed_rows[year - 1];
        row[year_column] = seen[year_column];
        take_observed_shares(seen);
      } else {
        row[year_column] = static_cast<double>(settings_.first_year + year - 1);
      }
      const area_shares shares = record_biomass(row);
      const year_catches catches =
          observed ? copy_observed_catches(settings_.observed_rows[year - 1], row)
                   : record_catches(year, row);
      if (year < years) now_ = next_year(now_, q_, shares, catches, penalties_);
      result.rows.push_back(row);
    }
    for (const auto& [name, accumulator] : named_penalties()) {
      if (value(*accumulator) > 0) result.floored_series.push_back(name);
    }
    return result;
  }

 private:
  double true_biomass(stock s, area a) const {
    if (s == stock::P) return shares_[0](a) * value(now_.P_tot);
    if (s == stock::F) return shares_[1](a) * value(now_.F_tot);
    if (s == stock::B) return value(in_area(a, now_.B_GB, now_.B_GOM, now_.B_SNE));
    return value(in_area(a, now_.S_GB, now_.S_GOM, now_.S_SNE));
  }

  // Writes the observed biomass and returns the area shares of P and F that the model will
  // derive from it.
  area_shares record_biomass(data_row& row) {
    double written[4][3];
    for (stock s : all_stocks) {
      for (area a : all_areas) {
        const double observed = true_biomass(s, a) * std::exp(noise_of(s, a) * random_.normal());
        written[static_cast<int>(s)][static_cast<int>(a)] =
            splitter_.write(columns_of(observation::biomass, s, a), observed, row);
      }
    }
    const double* P = written[static_cast<int>(stock::P)];
    const double* F = written[static_cast<int>(stock::F)];
    const double P_total = P[0] + P[1] + P[2];
    const double F_total = F[0] + F[1] + F[2];
    return {P[0] / P_total, P[1] / P_total, P[2] / P_total, F[0] / F_total, F[1] / F_total};
  }

  // The model takes catches as known, so they are written as taken, without noise.
  year_catches record_catches(int year, data_row& row) {
    year_catches catches{};
    for (stock s : all_stocks) {
      for (area a : all_areas) {
        const harvest_policy& policy = harvest_[3 * static_cast<int>(s) + static_cast<int>(a)];
        const double fraction =
            policy.fraction(year, settings_.years, growth_rate(q_, s, a), random_);
        catch_series(catches, s, a) += splitter_.write(columns_of(observation::catch_taken, s, a),
                                                       fraction * true_biomass(s, a), row);
      }
    }
    return catches;
  }

  double noise_of(stock s, area a) const {
    static const char* const stock_codes[] = {"P", "F", "B", "S"};
    static const char* const area_codes[] = {"GB", "GOM", "SNE"};
    const std::string code = stock_codes[static_cast<int>(s)];
    const auto& noise = settings_.series_noise;
    auto found = noise.find(code + "_" + area_codes[static_cast<int>(a)]);
    if (found == noise.end() && (s == stock::P || s == stock::F)) found = noise.find(code + "_tot");
    return found != noise.end() ? found->second : settings_.noise;
  }

  // The share of each area in the observed biomass of P and of F.
  void take_observed_shares(const data_row& seen) {
    for (stock s : {stock::P, stock::F}) {
      double observed[3];
      for (area a : all_areas)
        observed[static_cast<int>(a)] = group_sum(seen, observation::biomass, s, a);
      shares_[s == stock::P ? 0 : 1].set(observed);
    }
  }

  // The catches of the observed row, copied column by column as the file will hold them.
  static year_catches copy_observed_catches(const data_row& seen, data_row& row) {
    year_catches catches{};
    for (stock s : all_stocks) {
      for (area a : all_areas) {
        const column_group group = columns_of(observation::catch_taken, s, a);
        for (int c = group.first; c < group.first + group.count; ++c) row[c] = as_written(seen[c]);
        catch_series(catches, s, a) += group_sum(row, observation::catch_taken, s, a);
      }
    }
    return catches;
  }

  static double group_sum(const data_row& row, observation kind, stock s, area a) {
    const column_group group = columns_of(kind, s, a);
    double sum = 0;
    for (int c = group.first; c < group.first + group.count; ++c) sum += row[c];
    return sum;
  }

  std::vector<std::pair<const char*, const double*>> named_penalties() const {
    return {{"P_tot", &fpen_[0]}, {"F_tot", &fpen_[1]}, {"B_GB", &fpen_[2]},  {"B_GOM", &fpen_[3]},
            {"B_SNE", &fpen_[4]}, {"S_GB", &fpen_[5]},  {"S_GOM", &fpen_[6]}, {"S_SNE", &fpen_[7]}};
  }

  const dynamics_parameters<double> q_;
  const simulation_settings settings_;
  seeded_random random_;
  component_splitter splitter_;
  // P, then F.
  drifting_shares shares_[2];
  // One per stock and area, stock by stock.
  std::vector<harvest_policy> harvest_;
  biomass_state<double> now_;
  double fpen_[8] = {};
  floor_penalties<double> penalties_{fpen_[0], fpen_[1], fpen_[2], fpen_[3],
                                     fpen_[4], fpen_[5], fpen_[6], fpen_[7]};
};

}  // namespace

simulated_data simulate_data(const model_scale_parameters& parameters,
                             const simulation_settings& settings) {
  return stock_simulation(parameters, settings).run();
}
