// The table of the summary's top-level keys in docs/REPORT.md against the summary that shoal-report
// writes, so that neither can change without the other.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_run.h"
#include "support/file_contents.h"

namespace report_test {
namespace {

using key_set = std::set<std::string>;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The back-quoted names in the first cell of each row of docs/REPORT.md's "| Key |" table whose
// first row is the one of `schema` and "shoal-report" (the study's table has the same header).
key_set keys_documented_in(const std::string& readme) {
  const std::vector<std::string> lines = lines_of(readme);
  const std::regex quoted("`([^`]+)`");
  for (std::size_t header = 0; header + 2 < lines.size(); ++header) {
    const std::string& first_row = lines[header + 2];
    if (lines[header].rfind("| Key |", 0) != 0 ||
        first_row.find("\"shoal-report\"") == std::string::npos) {
      continue;
    }
    key_set keys;
    for (std::size_t row = header + 2; row < lines.size() && lines[row].rfind('|', 0) == 0; ++row) {
      const std::string first_cell = lines[row].substr(1, lines[row].find('|', 1) - 1);
      for (std::sregex_iterator key(first_cell.begin(), first_cell.end(), quoted), end; key != end;
           ++key) {
        keys.insert((*key)[1]);
      }
    }
    return keys;
  }
  return {};
}

std::string listed(const key_set& keys) {
  std::string text;
  for (const std::string& key : keys) text += " " + key;
  return text.empty() ? " (none)" : text;
}

TEST(ReportSummaryKeysTest, TheDocumentedTableListsEveryTopLevelKeyOfTheSummaryAndNoOther) {
  const key_set documented = keys_documented_in(file_contents(source_path("docs/REPORT.md")));
  ASSERT_FALSE(documented.empty()) << "docs/REPORT.md has no table of shoal-report's summary keys";

  report_run run;
  ASSERT_EQ(run.run_shoal({}), 0) << run.standard_error();
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  const nlohmann::ordered_json summary = run.summary();
  key_set written;
  for (const auto& item : summary.items()) written.insert(item.key());

  key_set undocumented, not_written;
  for (const std::string& key : written) {
    if (documented.count(key) == 0) undocumented.insert(key);
  }
  for (const std::string& key : documented) {
    if (written.count(key) == 0) not_written.insert(key);
  }
  EXPECT_TRUE(undocumented.empty()) << "written but not in docs/REPORT.md:" << listed(undocumented);
  EXPECT_TRUE(not_written.empty()) << "in docs/REPORT.md but not written:" << listed(not_written);
}

}  // namespace
}  // namespace report_test
