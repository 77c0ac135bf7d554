#pragma once

#include <array>
#include <string>

// Where each observed series lies in a row of the model's data file: column 1 holds the
// year; each area block (GB, GOM, SNE) holds the biomass of B, S, F and P, then their
// catch, each series split over one to six component columns that the model adds up.
enum class stock { P, F, B, S };
enum class area { GB, GOM, SNE };
enum class observation { biomass, catch_taken };

inline constexpr std::array<stock, 4> all_stocks = {stock::P, stock::F, stock::B, stock::S};
inline constexpr std::array<area, 3> all_areas = {area::GB, area::GOM, area::SNE};

inline constexpr int data_columns = 87;
inline constexpr int year_column = 1;

struct column_group {
  int first;
  int count;
};

column_group columns_of(observation kind, stock s, area a);

// One row of the data matrix; element c is column c (element 0 is unused).
using data_row = std::array<double, data_columns + 1>;

// The text of a number in the data file (6 significant digits), and the value the model
// reads back from it.
std::string format_number(double value);
double as_written(double value);
