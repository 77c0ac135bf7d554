#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/binary_stream.h"
#include "linalg/dvector.h"

// ".psv", the states a chain saves for a later evaluation: the number of parameters n as a
// 32-bit integer, then one record of n doubles per saved state.
std::string saved_chain_name();

class saved_chain_writer {
 public:
  // Starts a new file; with continue_earlier, extends the file of an earlier chain when it
  // holds states of n parameters, and otherwise starts a new one, saying so. When no file
  // can be written the message names it and nothing is saved.
  saved_chain_writer(int n, bool continue_earlier);
  ~saved_chain_writer();
  saved_chain_writer(const saved_chain_writer&) = delete;
  saved_chain_writer& operator=(const saved_chain_writer&) = delete;

  void save(const dvector& state);
  // Closes the file; one that could not be written in full is reported and taken back: a
  // continued file is cut back to the states of the earlier chain.
  void close();
  // Closes the file and takes it back, without a report: a continued file is cut back to the
  // states of the earlier chain, a new one removed.
  void abandon();

 private:
  bool continue_file(int n);
  void start_file(int n);

  std::string name_;
  std::unique_ptr<uostream> file_;
};

// What a saved chain holds: the parameter count and the complete records, state after state
// in one run of values. A record cut short by a chain that ended early is left out.
struct saved_chain_contents {
  int parameter_count = 0;
  std::vector<double> values;
  bool incomplete_last_record = false;

  int state_count() const {
    return parameter_count > 0 ? static_cast<int>(values.size()) / parameter_count : 0;
  }
};

enum class saved_chain_status { ok, cannot_open, no_count };

// Reads a saved chain of any parameter count; the caller decides whether the count fits.
saved_chain_status read_saved_chain(const std::string& name, saved_chain_contents& contents);
