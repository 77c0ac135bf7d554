#pragma once

#include <array>

#include "linalg/dvector.h"
#include "model/model_data.h"

// Where each observed series lies in a row of the data file: column 1 holds the year; each
// area block (GB, GOM, SNE) holds the biomass of B, S, F and P, then their catch, each series
// split over one to six component columns that the model adds up left to right.
enum class data_stock { P, F, B, S };
enum class data_area { GB, GOM, SNE };

struct component_columns {
  int first;
  int count;
};

// One stock in one area: its columns, and the series model_data sums them into.
struct observed_columns {
  data_stock stock;
  data_area area;
  component_columns biomass;
  component_columns catches;
  dvector model_data::*observed_biomass;
  dvector model_data::*observed_catch;
};

inline constexpr int data_file_columns = 87;

// Every stock in every area, area by area in the file's order. P and F are also observed in
// total: the sums of their three areas.
inline constexpr std::array<observed_columns, 12> observed_column_table = {{
    {data_stock::B,
     data_area::GB,
     {2, 4},
     {17, 4},
     &model_data::obs_bio_B_GB,
     &model_data::obs_catch_B_GB},
    {data_stock::S,
     data_area::GB,
     {6, 2},
     {21, 2},
     &model_data::obs_bio_S_GB,
     &model_data::obs_catch_S_GB},
    {data_stock::F,
     data_area::GB,
     {8, 6},
     {23, 6},
     &model_data::obs_bio_F_GB,
     &model_data::obs_catch_F_GB},
    {data_stock::P,
     data_area::GB,
     {14, 3},
     {29, 3},
     &model_data::obs_bio_P_GB,
     &model_data::obs_catch_P_GB},
    {data_stock::B,
     data_area::GOM,
     {32, 4},
     {47, 4},
     &model_data::obs_bio_B_GOM,
     &model_data::obs_catch_B_GOM},
    {data_stock::S,
     data_area::GOM,
     {36, 2},
     {51, 2},
     &model_data::obs_bio_S_GOM,
     &model_data::obs_catch_S_GOM},
    {data_stock::F,
     data_area::GOM,
     {38, 6},
     {53, 6},
     &model_data::obs_bio_F_GOM,
     &model_data::obs_catch_F_GOM},
    {data_stock::P,
     data_area::GOM,
     {44, 3},
     {59, 3},
     &model_data::obs_bio_P_GOM,
     &model_data::obs_catch_P_GOM},
    {data_stock::B,
     data_area::SNE,
     {62, 3},
     {75, 3},
     &model_data::obs_bio_B_SNE,
     &model_data::obs_catch_B_SNE},
    {data_stock::S,
     data_area::SNE,
     {65, 1},
     {78, 1},
     &model_data::obs_bio_S_SNE,
     &model_data::obs_catch_S_SNE},
    {data_stock::F,
     data_area::SNE,
     {66, 6},
     {79, 6},
     &model_data::obs_bio_F_SNE,
     &model_data::obs_catch_F_SNE},
    {data_stock::P,
     data_area::SNE,
     {72, 3},
     {85, 3},
     &model_data::obs_bio_P_SNE,
     &model_data::obs_catch_P_SNE},
}};

// The entry of the stock in the area.
constexpr const observed_columns& observed_columns_of(data_stock stock, data_area area) {
  for (const observed_columns& entry : observed_column_table) {
    if (entry.stock == stock && entry.area == area) return entry;
  }
  return observed_column_table[0];
}
