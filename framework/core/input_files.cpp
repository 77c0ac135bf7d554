#include "framework/core/input_files.h"

#include <cerrno>
#include <iostream>

#include "base/hooks.h"
#include "base/open_failure.h"
#include "framework/core/ad_comm.h"
#include "framework/core/options.h"

namespace {

// The argument after the option at index when one exists and does not begin with '-'; the
// default name otherwise, after printing invalid_message.
adstring option_file_name(int index, const adstring& default_name, const char* invalid_message) {
  if (index + 1 < ad_comm::argc() && ad_comm::argv()[index + 1][0] != '-') {
    return ad_comm::argv()[index + 1];
  }
  std::cerr << invalid_message << '\n';
  return default_name;
}

void open_data_file() {
  adstring name = ad_comm::program_name() + ".dat";
  if (ad_comm::argc() > 1) {
    const int index = find_option(ad_comm::argc(), ad_comm::argv(), "-ind");
    if (index >= 0) {
      name = option_file_name(index, name, "Invalid input data command line option -- ignored");
    }
  }
  auto stream = std::make_unique<cifstream>(name, '#');
  if (!stream->is_open()) {
    std::cerr << "Error trying to open data input file " << name << '\n';
    print_open_failure_reason(name.str(), stream->open_error());
    return;
  }
  ad_comm::data_stream() = std::move(stream);
}

void open_log_file() {
  auto stream = std::make_unique<text_output_file>(ad_comm::program_name() + ".log");
  if (stream->is_open()) ad_comm::log_stream() = std::move(stream);
}

constexpr const char* invalid_parameter_option =
    "Invalid input parameter file command line option -- ignored";

// A parameter file under its default name is optional, but only its absence lets the run
// start from the built-in values: one that is there and cannot be read was meant to be used.
bool must_open(int option_index, int open_error) {
  return option_index >= 0 || open_error != ENOENT;
}

// The parameter file of its default name, or the one the option at option_index names, into
// destination when it opens.
template <class Stream, class Open>
void open_parameter_file(int option_index, const char* extension, const char* description,
                         std::unique_ptr<Stream>& destination, Open open) {
  adstring name = ad_comm::program_name() + extension;
  if (option_index >= 0) name = option_file_name(option_index, name, invalid_parameter_option);
  std::unique_ptr<Stream> stream = open(name);
  if (stream->is_open()) {
    destination = std::move(stream);
  } else if (must_open(option_index, stream->open_error())) {
    std::cerr << "Error trying to open " << description << ' ' << name << '\n';
    print_open_failure_reason(name.str(), stream->open_error());
    fatal_exit(1);
  }
}

}  // namespace

void open_input_files() {
  open_data_file();
  open_log_file();
  const int binp_index = find_option(ad_comm::argc(), ad_comm::argv(), "-binp");
  const int ainp_index = find_option(ad_comm::argc(), ad_comm::argv(), "-ainp");
  if (ainp_index < 0) {
    open_parameter_file(binp_index, ".bin", "binary inoput par file",
                        ad_comm::binary_parameter_stream(),
                        [](const adstring& name) { return std::make_unique<uistream>(name); });
  }
  open_parameter_file(ainp_index, ".pin", "ascii inoput par file", ad_comm::parameter_stream(),
                      [](const adstring& name) { return std::make_unique<cifstream>(name, '#'); });
}
