#pragma once

#include <array>
#include <string>

#include "model/data_columns.h"

// Where each observed series lies in a row of the model's data file: the model's own column
// table (model/data_columns.h).
using stock = data_stock;
using area = data_area;
enum class observation { biomass, catch_taken };

inline constexpr std::array<stock, 4> all_stocks = {stock::P, stock::F, stock::B, stock::S};
inline constexpr std::array<area, 3> all_areas = {area::GB, area::GOM, area::SNE};

inline constexpr int data_columns = data_file_columns;
inline constexpr int year_column = 1;

using column_group = component_columns;

column_group columns_of(observation kind, stock s, area a);

// One row of the data matrix; element c is column c (element 0 is unused).
using data_row = std::array<double, data_columns + 1>;

// The text of a number in the data file (6 significant digits), and the value the model
// reads back from it.
std::string format_number(double value);
double as_written(double value);
