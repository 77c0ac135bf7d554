#include "tools/simulate/simulation_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

constexpr int max_years = 100000;
constexpr double max_noise = 5;

const char* const usage_text =
    "Usage: shoal-simulate [options]\n"
    "Writes a simulated data file for the shoal stock model: the year count, then one row of\n"
    "87 columns per year (the year, then the observed biomass and catch of stocks B, S, F and\n"
    "P in areas GB, GOM and SNE), made by the model's own population dynamics.\n"
    "\n"
    "Options:\n"
    "  --years N       number of years, 1 to 100000 (default 40)\n"
    "  --seed S        seed of the random generator, 0 to 18446744073709551615 (default 1);\n"
    "                  the same seed and options give the same file on any machine\n"
    "  --first-year Y  calendar year of the first row, written in column 1 (default 1980)\n"
    "  --noise SD      standard deviation, on the log scale, of the lognormal noise of the\n"
    "                  observed biomass, 0 to 5 (default 0.15); catches are written as taken\n"
    "  --series-noise NAME=SD\n"
    "                  the noise of one biomass series instead: NAME is B_GB, B_GOM, B_SNE,\n"
    "                  S_GB, S_GOM, S_SNE, P_GB, P_GOM, P_SNE, F_GB, F_GOM, F_SNE, or P_tot or\n"
    "                  F_tot for the three areas of P or F (repeatable)\n"
    "  --catches-from FILE\n"
    "                  take the years, the catches and the area shares of P and F as FILE\n"
    "                  (a data file of the model) holds them; --years and --first-year\n"
    "                  then do not apply\n"
    "  --params FILE   parameter values: a text file laid out like the model's .pin file,\n"
    "                  33 values in declaration order, '#' starting a comment\n"
    "                  (default: the model's start values)\n"
    "  --output FILE   write the data to FILE (default: standard output)\n"
    "  --help          show this text and exit\n"
    "\n"
    "An option's value follows it as the next argument or after '=' (--years=20).\n"
    "Lines end in CR LF. Exit status: 0 on success, 1 when the output cannot be written,\n"
    "2 for a bad option or value.\n";

[[noreturn]] void bad_value(const std::string& option, const std::string& expected,
                            const std::string& value) {
  usage_error(option + " needs " + expected + ", not \"" + value + "\"");
}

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

bool takes_value(const std::string& option) {
  return option == "--years" || option == "--seed" || option == "--first-year" ||
         option == "--noise" || option == "--series-noise" || option == "--catches-from" ||
         option == "--params" || option == "--output";
}

// option is one of those takes_value accepts.
void apply_option(const std::string& option, const std::string& value,
                  simulation_options& options) {
  if (option == "--years") {
    long long years = 0;
    if (!parse_integer(value, years) || years < 1 || years > max_years) {
      bad_value(option, "a whole number from 1 to " + std::to_string(max_years), value);
    }
    options.years = static_cast<int>(years);
  } else if (option == "--seed") {
    if (!parse_unsigned(value, options.seed)) {
      bad_value(option, "a whole number from 0 to 18446744073709551615", value);
    }
  } else if (option == "--first-year") {
    // Bounded so that the year of the last row is always representable.
    constexpr long long limit = 1000000000;
    if (!parse_integer(value, options.first_year) || std::llabs(options.first_year) > limit) {
      bad_value(option, "a whole number from -1000000000 to 1000000000", value);
    }
  } else if (option == "--noise") {
    if (!parse_real(value, options.noise) || options.noise < 0 || options.noise > max_noise) {
      bad_value(option, "a number from 0 to 5", value);
    }
  } else if (option == "--series-noise") {
    const std::size_t equals = value.find('=');
    const std::string name = value.substr(0, equals);
    double noise = 0;
    if (equals == std::string::npos || !is_series_name(name) ||
        !parse_real(value.substr(equals + 1), noise) || noise < 0 || noise > max_noise) {
      bad_value(option, "NAME=SD with a series name and a number from 0 to 5", value);
    }
    options.series_noise[name] = noise;
  } else if (option == "--catches-from") {
    if (value.empty()) bad_value(option, "a file name", value);
    options.catches_file = value;
  } else if (option == "--params") {
    if (value.empty()) bad_value(option, "a file name", value);
    options.params_file = value;
  } else {
    if (value.empty()) bad_value(option, "a file name", value);
    options.output_file = value;
  }
}

}  // namespace

void usage_error(const std::string& message) {
  std::cerr << "shoal-simulate: " << message << "\nTry 'shoal-simulate --help'.\n";
  std::exit(2);
}

simulation_options parse_options(int argc, char** argv) {
  simulation_options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::cout << usage_text;
      std::exit(0);
    }
    const size_t equals = argument.find('=');
    const std::string option = argument.substr(0, equals);
    if (!takes_value(option)) {
      if (option.rfind("-", 0) == 0) usage_error("unknown option " + option);
      usage_error("unexpected argument \"" + argument + "\"");
    }
    if (equals != std::string::npos) {
      apply_option(option, argument.substr(equals + 1), options);
    } else if (i + 1 < argc) {
      apply_option(option, argv[++i], options);
    } else {
      usage_error(option + " needs a value");
    }
  }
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
