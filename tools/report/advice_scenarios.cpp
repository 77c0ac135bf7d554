#include "tools/report/advice_scenarios.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/report/fit_series.h"
#include "tools/report/input_error.h"

namespace {

// The whole of text as a finite number, or false.
bool parse_number(const std::string& text, double& number) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  number = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(number);
}

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

std::string year_text(double year) {
  std::ostringstream text;
  text << year;
  return text.str();
}

}  // namespace

catch_scenario parse_catch_scenario(const std::string& spec) {
  const std::size_t colon = spec.find(':');
  if (colon == std::string::npos) {
    throw std::invalid_argument("scenario " + spec +
                                ": expected KIND:X, KIND one of catch, harvest, hmsy");
  }
  const std::string kind = spec.substr(0, colon);
  catch_scenario scenario;
  scenario.name = spec;
  if (kind == "catch") {
    scenario.kind = catch_scenario::rule::catch_multiple;
  } else if (kind == "harvest") {
    scenario.kind = catch_scenario::rule::harvest_multiple;
  } else if (kind == "hmsy") {
    scenario.kind = catch_scenario::rule::h_msy_multiple;
  } else {
    throw std::invalid_argument("scenario " + spec + ": unknown kind \"" + kind +
                                "\" (catch, harvest or hmsy)");
  }
  if (!parse_number(spec.substr(colon + 1), scenario.multiplier)) {
    throw std::invalid_argument("scenario " + spec + ": X is not a number");
  }
  if (scenario.multiplier < 0) {
    throw std::invalid_argument("scenario " + spec + ": X is negative");
  }
  return scenario;
}

std::vector<catch_scenario> default_catch_scenarios() {
  std::vector<catch_scenario> scenarios;
  for (const char* spec : {"catch:0", "catch:0.8", "catch:1", "catch:1.2", "harvest:1", "hmsy:1"})
    scenarios.push_back(parse_catch_scenario(spec));
  return scenarios;
}

catch_scenario read_catch_file(const std::filesystem::path& file,
                               const std::vector<double>& future_years) {
  std::ifstream stream(file);
  if (!stream) throw input_error(file, "cannot be opened for reading (the catch file)");
  const int years = static_cast<int>(future_years.size());
  std::vector<series_values<double>> table(years);
  std::vector<std::array<bool, advice_series_count>> given(years);
  for (auto& row : given) row.fill(false);
  std::string line;
  for (int number = 1; std::getline(stream, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.empty()) continue;
    if (number == 1 && line == "series,year,catch") continue;
    const std::vector<std::string> fields = fields_of(line);
    if (fields.size() != 3) throw input_error(file, where + "expected series,year,catch");
    const auto found = std::find(fitted_series_names.begin(), fitted_series_names.end(), fields[0]);
    if (found == fitted_series_names.end()) {
      throw input_error(file, where + "unknown series \"" + fields[0] +
                                  "\" (P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE)");
    }
    const int series = static_cast<int>(found - fitted_series_names.begin());
    double year = 0;
    double catches = 0;
    if (!parse_number(fields[1], year)) throw input_error(file, where + "the year is not a number");
    const auto year_at = std::find(future_years.begin(), future_years.end(), year);
    if (year_at == future_years.end()) {
      throw input_error(file, where + "year " + fields[1] + " is not a projected year (" +
                                  year_text(future_years.front()) + "–" +
                                  year_text(future_years.back()) + ")");
    }
    if (!parse_number(fields[2], catches) || catches < 0) {
      throw input_error(file, where + "the catch is not a number ≥ 0");
    }
    const int k = static_cast<int>(year_at - future_years.begin());
    if (given[k][series]) {
      throw input_error(file, where + fields[0] + " in " + fields[1] + " is given twice");
    }
    given[k][series] = true;
    table[k][series] = catches;
  }
  for (int k = 0; k < years; ++k) {
    for (int i = 0; i < advice_series_count; ++i) {
      if (!given[k][i]) {
        throw input_error(file, std::string("no catch of ") + fitted_series_names[i] + " in " +
                                    year_text(future_years[k]) +
                                    ": every series in every projected year must be given");
      }
    }
  }
  catch_scenario scenario;
  scenario.kind = catch_scenario::rule::catch_table;
  scenario.table = std::move(table);
  scenario.name = "file:" + file.filename().string();
  return scenario;
}
