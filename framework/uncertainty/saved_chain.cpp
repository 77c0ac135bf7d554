#include "framework/uncertainty/saved_chain.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/open_failure.h"
#include "framework/uncertainty/work_files.h"

std::string saved_chain_name() {
  return report_file_name(".psv");
}

saved_chain_writer::saved_chain_writer(int n, bool continue_earlier) : name_(saved_chain_name()) {
  if (!continue_earlier || !continue_file(n)) start_file(n);
  if (!file_->is_open()) {
    std::cerr << "Error trying to open file" << name_ << '\n';
    print_open_failure_reason(name_, file_->open_error());
    file_.reset();
  }
}

saved_chain_writer::~saved_chain_writer() {
  close();
}

bool saved_chain_writer::continue_file(int n) {
  int32_t count = 0;
  {
    uistream earlier(name_);
    if (!earlier.is_open()) {
      std::cerr << "Error trying to open file" << name_ << " for mcrestart\n";
      print_open_failure_reason(name_, earlier.open_error());
      std::cerr << " I am starting a new file \n";
      return false;
    }
    if (!(earlier >> count) || count != n) {
      std::cerr << "wrong number of independent variables in" << name_
                << " I am starting a new file \n";
      return false;
    }
  }
  // A record cut short by an earlier run that ended early would shift every state
  // appended after it.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(name_, error);
  const std::uintmax_t record = 8u * static_cast<std::uintmax_t>(n);
  if (!error && record > 0 && (size - 4) % record != 0) {
    std::filesystem::resize_file(name_, size - (size - 4) % record, error);
    if (error) {
      std::cerr << "Error trying to write file " << name_ << " I am starting a new file \n";
      return false;
    }
    std::cerr << "Incomplete last record of " << name_ << " dropped\n";
  }
  file_ = std::make_unique<uostream>(name_, write_mode::append);
  return true;
}

void saved_chain_writer::start_file(int n) {
  file_ = std::make_unique<uostream>(name_);
  if (file_->is_open()) *file_ << static_cast<int32_t>(n);
}

void saved_chain_writer::save(const dvector& state) {
  if (file_) *file_ << state;
}

void saved_chain_writer::close() {
  if (!file_) return;
  file_->close();
  file_.reset();
}

void saved_chain_writer::abandon() {
  if (!file_) return;
  file_->abandon();
  file_.reset();
}

saved_chain_status read_saved_chain(const std::string& name, saved_chain_contents& contents) {
  contents = saved_chain_contents();
  uistream file(name);
  if (!file.is_open()) return saved_chain_status::cannot_open;
  int32_t count = 0;
  if (!(file >> count) || count < 0) return saved_chain_status::no_count;
  contents.parameter_count = count;
  if (count == 0) return saved_chain_status::ok;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  const std::uintmax_t record = 8u * static_cast<std::uintmax_t>(count);
  const std::uintmax_t records = error ? 0 : (size - 4) / record;
  contents.values.reserve(static_cast<std::size_t>(records * static_cast<std::uintmax_t>(count)));
  for (double value = 0; file >> value;) contents.values.push_back(value);
  const std::size_t complete = contents.values.size() - contents.values.size() % count;
  contents.incomplete_last_record = complete != contents.values.size();
  contents.values.resize(complete);
  return saved_chain_status::ok;
}
