#include "uncertainty_fixture.h"

#include <cstring>
#include <filesystem>

#include "base/hooks.h"
#include "framework/core/run_context.h"

namespace {

std::string printed;

void collect(const char* text) {
  printed += text;
}

}  // namespace

void uncertainty_test::SetUp() {
  scratch_directory_test::SetUp();
  current_inputs().program_name = "prog";
}

void uncertainty_test::write_binary_matrix(const std::string& name, int32_t count,
                                           const matrix_rows& rows) {
  std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
  for (const std::vector<double>& row : rows) {
    for (double value : row) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  write_file(name, bytes);
}

binary_matrix uncertainty_test::read_binary_matrix(const std::string& name, int n) {
  const std::string bytes = read_file(name);
  binary_matrix result;
  EXPECT_EQ(bytes.size(), 4u + 8u * n * n) << name;
  if (bytes.size() != 4u + 8u * n * n) return result;
  std::memcpy(&result.count, bytes.data(), sizeof result.count);
  result.rows.assign(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j)
      std::memcpy(&result.rows[i][j], bytes.data() + 4 + 8 * (i * n + j), 8);
  }
  return result;
}

bool uncertainty_test::exists(const std::string& name) {
  return std::filesystem::exists(name);
}

std::vector<std::string> uncertainty_test::read_lines(const std::string& name) {
  const std::string text = read_file(name);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << name << " has a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

print_capture::print_capture() : saved_(print_hook) {
  printed.clear();
  print_hook = collect;
}

print_capture::~print_capture() {
  print_hook = saved_;
}

std::string print_capture::text() const {
  return printed;
}
