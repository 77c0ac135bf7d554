// -quiet: the lines every evaluation prints leave standard output, and nothing else changes.

#include <gtest/gtest.h>

#include <sstream>

#include "e2e/shoal_run.h"

namespace e2e {
namespace {

// The console without what each evaluation prints: the echo and the objective summary (lines
// "label TAB value", the summary's two empty lines after its tab lines) and the floor's
// messages ("FPEN X=" and a line with the value).
std::string without_evaluation_lines(const std::string& console) {
  std::istringstream lines(console);
  std::string kept, line;
  bool after_tab_line = false, penalty_value = false;
  while (std::getline(lines, line)) {
    if (penalty_value || line.find('\t') != std::string::npos) {
      penalty_value = false;
      after_tab_line = true;
    } else if (line.rfind("FPEN ", 0) == 0) {
      penalty_value = true;
    } else if (line.empty() && after_tab_line) {
      after_tab_line = false;
    } else {
      after_tab_line = false;
      kept += line + "\n";
    }
  }
  return kept;
}

TEST(quiet_option_test, EvaluationsPrintNothingAndEveryFileStaysTheSame) {
  const std::vector<std::string> chain = {"-mcmc", "400", "-mcadapt", "-mcsave", "10"};
  shoal_run loud, quiet;
  ASSERT_EQ(loud.run(chain), 0) << loud.standard_error();
  std::vector<std::string> quiet_chain = chain;
  quiet_chain.push_back("-quiet");
  ASSERT_EQ(quiet.run(quiet_chain), 0) << quiet.standard_error();

  ASSERT_EQ(quiet.entries(), loud.entries());
  for (const std::string& file : loud.entries()) {
    EXPECT_TRUE(quiet.read_file(file) == loud.read_file(file)) << file << " differs";
  }
  EXPECT_EQ(quiet.standard_error(), loud.standard_error());
  EXPECT_EQ(quiet.standard_output(), without_evaluation_lines(loud.standard_output()));
  // The minimizer's progress and the sampler's stay.
  EXPECT_NE(quiet.standard_output().find("Intermediate statistics: "), std::string::npos);
  EXPECT_NE(quiet.standard_output().find(" mcmc sim 201  acceptance rate "), std::string::npos);
  EXPECT_LT(quiet.standard_output().size() * 10, loud.standard_output().size());
}

}  // namespace
}  // namespace e2e
