#include "tools/simulate/simulation_options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

constexpr int max_years = 100000;
constexpr double max_noise = 5;
// Bounded so that the year of the last row is always representable.
constexpr long long first_year_limit = 1000000000;

const char* const description =
    "Writes a simulated data file for the shoal stock model: the year count, then one row of\n"
    "87 columns per year (the year, then the observed biomass and catch of stocks B, S, F and\n"
    "P in areas GB, GOM and SNE), made by the model's own population dynamics.";

const char* const footer =
    "An option's value follows it as the next argument or after '=' (--years=20).\n"
    "Lines end in CR LF. Exit status: 0 on success, 1 when the output cannot be written,\n"
    "2 for a bad option or value.";

// Whole-token conversions: trailing characters, a sign where none belongs and values out of
// range are refused.
bool parse_integer(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool parse_unsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool parse_real(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(value);
}

bool is_series_name(const std::string& name) {
  if (name == "P_tot" || name == "F_tot") return true;
  for (const char* stock_code : {"B", "S", "F", "P"}) {
    for (const char* area_code : {"GB", "GOM", "SNE"}) {
      if (name == std::string(stock_code) + "_" + area_code) return true;
    }
  }
  return false;
}

// A check of an option's text; CLI11 puts the option's name in front of the message.
CLI::Validator value_check(const std::string& expected, bool (*accepts)(const std::string&)) {
  return CLI::Validator(
      [expected, accepts](std::string& text) {
        return accepts(text) ? std::string() : "needs " + expected + ", not \"" + text + "\"";
      },
      "");
}

bool is_year_count(const std::string& text) {
  long long years = 0;
  return parse_integer(text, years) && years >= 1 && years <= max_years;
}

bool is_seed(const std::string& text) {
  std::uint64_t seed = 0;
  return parse_unsigned(text, seed);
}

bool is_first_year(const std::string& text) {
  long long year = 0;
  return parse_integer(text, year) && std::llabs(year) <= first_year_limit;
}

bool is_noise(const std::string& text) {
  double noise = 0;
  return parse_real(text, noise) && noise >= 0 && noise <= max_noise;
}

bool is_series_noise(const std::string& text) {
  const std::size_t equals = text.find('=');
  return equals != std::string::npos && is_series_name(text.substr(0, equals)) &&
         is_noise(text.substr(equals + 1));
}

bool is_file_name(const std::string& text) {
  return !text.empty();
}

// The output must not replace a file the simulation reads: under another name, or through a
// link, it is still the same file.
void refuse_output_over_input(const simulation_options& options) {
  if (options.output_file.empty()) return;
  const std::pair<const char*, const std::string*> inputs[] = {
      {"--catches-from", &options.catches_file}, {"--params", &options.params_file}};
  for (const auto& [option, input] : inputs) {
    std::error_code error;
    if (!input->empty() && std::filesystem::equivalent(options.output_file, *input, error)) {
      usage_error("--output " + options.output_file + " is the file " + option + " " + *input +
                  " reads; write the data to another file");
    }
  }
}

// An option that takes a value, given none: last on the line, or as "--output=", which CLI11
// would take for the option alone and give the next argument as its value.
void refuse_options_without_values(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool empty_after_equals =
        argument.rfind("--", 0) == 0 && argument.find('=') == argument.size() - 1;
    const std::string name =
        empty_after_equals ? argument.substr(0, argument.size() - 1) : argument;
    const CLI::Option* option = app.get_option_no_throw(name);
    if (option == nullptr || option->get_items_expected_min() == 0) continue;
    if (empty_after_equals || i == argc - 1) usage_error(name + " needs a value");
  }
}

}  // namespace

void usage_error(const std::string& message) {
  std::cerr << "shoal-simulate: " << message << "\nTry 'shoal-simulate --help'.\n";
  std::exit(2);
}

simulation_options parse_options(int argc, char** argv) {
  simulation_options options;
  std::vector<std::string> series_noise;
  CLI::App app(description, "shoal-simulate");
  app.footer(footer);
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "shoal-simulate: " + std::string(error.what()) + "\nTry 'shoal-simulate --help'.\n";
  });
  app.add_option("--years", options.years, "number of years, 1 to 100000")
      ->type_name("N")
      ->check(value_check("a whole number from 1 to 100000", is_year_count))
      ->capture_default_str();
  app.add_option("--seed", options.seed,
                 "seed of the random generator, 0 to 18446744073709551615; the same seed and "
                 "options give the same file on any machine")
      ->type_name("S")
      ->check(value_check("a whole number from 0 to 18446744073709551615", is_seed))
      ->capture_default_str();
  app.add_option("--first-year", options.first_year,
                 "calendar year of the first row, written in column 1")
      ->type_name("Y")
      ->check(value_check("a whole number from -1000000000 to 1000000000", is_first_year))
      ->capture_default_str();
  app.add_option("--noise", options.noise,
                 "standard deviation, on the log scale, of the lognormal noise of the observed "
                 "biomass, 0 to 5; catches are written as taken")
      ->type_name("SD")
      ->check(value_check("a number from 0 to 5", is_noise))
      ->capture_default_str();
  app.add_option("--series-noise", series_noise,
                 "the noise of one biomass series instead: NAME is B_GB, B_GOM, B_SNE, S_GB, "
                 "S_GOM, S_SNE, P_GB, P_GOM, P_SNE, F_GB, F_GOM, F_SNE, or P_tot or F_tot for "
                 "the three areas of P or F (repeatable)")
      ->type_name("NAME=SD")
      ->check(value_check("NAME=SD with a series name and a number from 0 to 5", is_series_noise))
      ->allow_extra_args(false);
  app.add_option("--catches-from", options.catches_file,
                 "take the years, the catches and the area shares of P and F as FILE (a data "
                 "file of the model) holds them; --years and --first-year then do not apply")
      ->type_name("FILE")
      ->check(value_check("a file name", is_file_name));
  app.add_option("--params", options.params_file,
                 "parameter values: a text file laid out like the model's .pin file, 33 values "
                 "in declaration order, '#' starting a comment (default: the model's start "
                 "values)")
      ->type_name("FILE")
      ->check(value_check("a file name", is_file_name));
  app.add_option("--output", options.output_file,
                 "write the data to FILE (default: standard output); an existing FILE is "
                 "replaced only once the data are written in full")
      ->type_name("FILE")
      ->check(value_check("a file name", is_file_name));
  refuse_options_without_values(app, argc, argv);
  // Left over for the messages below, which name the first argument not understood.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::exit(app.exit(error) == 0 ? 0 : 2);
  }
  if (!app.remaining().empty()) {
    const std::string first = app.remaining().front();
    if (first.rfind("-", 0) == 0) usage_error("unknown option " + first.substr(0, first.find('=')));
    usage_error("unexpected argument \"" + first + "\"");
  }
  for (const std::string& item : series_noise) {
    const std::size_t equals = item.find('=');
    options.series_noise[item.substr(0, equals)] = std::strtod(item.c_str() + equals + 1, nullptr);
  }
  refuse_output_over_input(options);
  return options;
}

std::string describe_options(const simulation_options& options) {
  std::ostringstream text;
  if (options.catches_file.empty()) {
    text << "--years " << options.years << " --seed " << options.seed << " --first-year "
         << options.first_year;
  } else {
    text << "--seed " << options.seed;
  }
  text << " --noise " << options.noise;
  for (const auto& [name, noise] : options.series_noise) {
    text << " --series-noise " << name << "=" << noise;
  }
  if (!options.catches_file.empty()) text << " --catches-from " << options.catches_file;
  if (!options.params_file.empty()) text << " --params " << options.params_file;
  return text.str();
}
