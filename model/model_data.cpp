#include "model/model_data.h"

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <sstream>

#include "base/hooks.h"
#include "framework/core/data_items.h"
#include "model/data_columns.h"

namespace {

constexpr int data_columns = data_file_columns;

// Adds the component columns of the groups left to right in the order given: the order fixes
// the rounding.
dvector sum_columns(const dmatrix& data, std::initializer_list<component_columns> groups) {
  dvector total;
  bool first = true;
  for (const component_columns& group : groups) {
    for (int c = group.first; c < group.first + group.count; ++c) {
      if (first) {
        total = column(data, c);
        first = false;
      } else {
        total = total + column(data, c);
      }
    }
  }
  return total;
}

// A derived series as messages name it: "observed biomass of stock B in area GB".
struct named_series {
  const dvector& values;
  const char* quantity;
  const char* stock;
  const char* area;  // null for a total over the areas
};

std::ostream& operator<<(std::ostream& out, const named_series& series) {
  out << "the observed " << series.quantity << " of stock " << series.stock;
  if (series.area == nullptr) return out << " in all areas";
  return out << " in area " << series.area;
}

// A reference carrying capacity: its factor times the largest value of a biomass series.
struct reference_capacity {
  double value;
  const char* name;
  double factor;
  named_series biomass;
};

}  // namespace

model_data::model_data(const run_inputs& inputs) try
    : model_data(inputs.data_stream.get(), nullptr) {
} catch (const data_file_problem& problem) {
  std::cerr << problem.what() << '\n';
  fatal_exit(1);
}

model_data::model_data(cifstream* data, std::vector<std::string>* number_texts) {
  if (data != nullptr) data_file_name_ = data->file_name().str();
  read_data(data, number_texts);
  check_observations();
  derive_series();
  compute_reference_capacities();
  check_reference_capacities();
}

void model_data::read_data(cifstream* data, std::vector<std::string>* number_texts) {
  nyrs = read_data_int(data, "nyrs");
  if (nyrs < 1) {
    std::ostringstream problem;
    problem << "nyrs is " << nyrs << "; it must be at least 1";
    refuse(problem);
  }
  Data = read_data_matrix(data, 1, nyrs, 1, data_columns, "Data", number_texts);
  warn_of_unread_rows(data);
}

// A year count lowered by hand, or rows appended without raising it, would otherwise fit
// fewer years than the file holds without a word.
void model_data::warn_of_unread_rows(cifstream* data) const {
  const long long unread = unread_data_tokens(data);
  if (unread == 0) return;
  const long long rows = unread / data_columns;
  std::cerr << "Warning: " << data_file_name_ << ": nyrs is " << nyrs << ", but " << unread
            << " more numbers follow the " << nyrs << " rows read (" << rows
            << (rows == 1 ? " row" : " rows") << " of " << data_columns;
  if (unread % data_columns != 0) std::cerr << " and " << unread % data_columns << " more";
  std::cerr << "); they are not used\n";
}

// Column 1 is not used by the model; every other column is a biomass or a catch.
void model_data::check_observations() const {
  for (int row = 1; row <= nyrs; ++row) {
    for (int col = 2; col <= data_columns; ++col) {
      const double x = Data(row, col);
      if (!std::isfinite(x) || x < 0) {
        std::ostringstream problem;
        problem << "Data row " << row << " column " << col << " is " << x
                << "; observed biomass and catch must be >= 0";
        refuse(problem);
      }
    }
  }
}

void model_data::derive_series() {
  const dmatrix& d = Data;
  for (const observed_columns& entry : observed_column_table) {
    this->*entry.observed_biomass = sum_columns(d, {entry.biomass});
    this->*entry.observed_catch = sum_columns(d, {entry.catches});
  }
  const auto in = [](data_stock stock, data_area area) -> const observed_columns& {
    return observed_columns_of(stock, area);
  };
  using a = data_area;
  obs_bio_P_tot =
      sum_columns(d, {in(data_stock::P, a::GB).biomass, in(data_stock::P, a::GOM).biomass,
                      in(data_stock::P, a::SNE).biomass});
  // The catch total of P adds the GOM columns first, unlike every other total.
  obs_catch_P_tot =
      sum_columns(d, {in(data_stock::P, a::GOM).catches, in(data_stock::P, a::GB).catches,
                      in(data_stock::P, a::SNE).catches});
  obs_bio_F_tot =
      sum_columns(d, {in(data_stock::F, a::GB).biomass, in(data_stock::F, a::GOM).biomass,
                      in(data_stock::F, a::SNE).biomass});
  obs_catch_F_tot =
      sum_columns(d, {in(data_stock::F, a::GB).catches, in(data_stock::F, a::GOM).catches,
                      in(data_stock::F, a::SNE).catches});
  check_sums_are_finite();
  check_total_biomass(obs_bio_P_tot, "P");
  check_total_biomass(obs_bio_F_tot, "F");
}

// Every observation is finite, but their sums can still overflow; the objective would then be
// infinite wherever the series enters it.
void model_data::check_sums_are_finite() const {
  const named_series sums[] = {
      {obs_bio_B_GB, "biomass", "B", "GB"},     {obs_catch_B_GB, "catch", "B", "GB"},
      {obs_bio_S_GB, "biomass", "S", "GB"},     {obs_catch_S_GB, "catch", "S", "GB"},
      {obs_bio_S_GOM, "biomass", "S", "GOM"},   {obs_catch_S_GOM, "catch", "S", "GOM"},
      {obs_bio_B_GOM, "biomass", "B", "GOM"},   {obs_catch_B_GOM, "catch", "B", "GOM"},
      {obs_bio_B_SNE, "biomass", "B", "SNE"},   {obs_catch_B_SNE, "catch", "B", "SNE"},
      {obs_bio_P_GB, "biomass", "P", "GB"},     {obs_catch_P_GB, "catch", "P", "GB"},
      {obs_bio_P_GOM, "biomass", "P", "GOM"},   {obs_catch_P_GOM, "catch", "P", "GOM"},
      {obs_bio_P_SNE, "biomass", "P", "SNE"},   {obs_catch_P_SNE, "catch", "P", "SNE"},
      {obs_bio_F_GB, "biomass", "F", "GB"},     {obs_catch_F_GB, "catch", "F", "GB"},
      {obs_bio_F_GOM, "biomass", "F", "GOM"},   {obs_catch_F_GOM, "catch", "F", "GOM"},
      {obs_bio_F_SNE, "biomass", "F", "SNE"},   {obs_catch_F_SNE, "catch", "F", "SNE"},
      {obs_bio_P_tot, "biomass", "P", nullptr}, {obs_catch_P_tot, "catch", "P", nullptr},
      {obs_bio_F_tot, "biomass", "F", nullptr}, {obs_catch_F_tot, "catch", "F", nullptr},
  };
  for (const named_series& sum : sums) {
    for (int year = 1; year <= nyrs; ++year) {
      if (!std::isfinite(sum.values(year))) {
        std::ostringstream problem;
        problem << sum << " in year " << year << " (Data row " << year
                << ") is not finite: its columns add up to more than the largest number";
        refuse(problem);
      }
    }
  }
}

// The area shares of P and F divide by the total; a zero total would make them undefined.
void model_data::check_total_biomass(const dvector& total, const char* stock) const {
  for (int year = 1; year <= nyrs; ++year) {
    if (total(year) == 0) {
      std::ostringstream problem;
      problem << "the observed biomass of stock " << stock << " is 0 in all areas in year " << year
              << " (Data row " << year << "), so its area shares are undefined";
      refuse(problem);
    }
  }
}

void model_data::refuse(const std::ostringstream& problem) const {
  throw data_file_problem("Error reading " + data_file_name_ + ": " + problem.str());
}

void model_data::compute_reference_capacities() {
  k_ref_B_GB = 3 * max(obs_bio_B_GB);
  k_ref_B_GOM = 2 * max(obs_bio_B_GOM);
  k_ref_B_SNE = 2 * max(obs_bio_B_SNE);
  k_ref_F_tot = 1.5 * max(obs_bio_F_tot);
  k_ref_P_tot = 1.5 * max(obs_bio_P_tot);
}

// The objective compares the log of each carrying capacity with the log of its reference;
// a reference of 0 or infinity makes the objective infinite at every parameter value.
void model_data::check_reference_capacities() const {
  const reference_capacity capacities[] = {
      {k_ref_B_GB, "k_ref_B_GB", 3, {obs_bio_B_GB, "biomass", "B", "GB"}},
      {k_ref_B_GOM, "k_ref_B_GOM", 2, {obs_bio_B_GOM, "biomass", "B", "GOM"}},
      {k_ref_B_SNE, "k_ref_B_SNE", 2, {obs_bio_B_SNE, "biomass", "B", "SNE"}},
      {k_ref_F_tot, "k_ref_F_tot", 1.5, {obs_bio_F_tot, "biomass", "F", nullptr}},
      {k_ref_P_tot, "k_ref_P_tot", 1.5, {obs_bio_P_tot, "biomass", "P", nullptr}},
  };
  for (const reference_capacity& capacity : capacities) {
    if (capacity.value == 0) {
      std::ostringstream problem;
      problem << capacity.biomass << " is 0 in every year, so its reference carrying capacity "
              << capacity.name << " is 0";
      refuse(problem);
    }
    if (!std::isfinite(capacity.value)) {
      std::ostringstream problem;
      problem << "the reference carrying capacity " << capacity.name << ", " << capacity.factor
              << " times the largest value of " << capacity.biomass << " ("
              << max(capacity.biomass.values) << "), is more than the largest number";
      refuse(problem);
    }
  }
}
