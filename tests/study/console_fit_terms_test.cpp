#include "tools/study/console_fit_terms.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string block_text(const std::string& objective, const std::string& first_term) {
  return "obj func value - SSR\t" + objective + "\n" + "ssqP_tot  \t" + first_term +
         "\nssqF_tot  \t0.0475587\nssqB_GB   \t0.251484\nssqB_GOM  \t0.131412\n"
         "ssqB_SNE  \t0.265094\nssqS_GB   \t0.121048\nssqS_GOM  \t0.0332971\n"
         "ssqS_SNE  \t0.0764478\n\nNegative Ln Likelihood (-Ln(L))\t-0.488225\nAIC\t96.9827\n\n";
}

TEST(console_fit_terms_test, TheLastBlockGivesTheObjectiveAndTheEightTermsByName) {
  const std::string text = "r_P_tot  \t0.27\n" + block_text("1.5", "0.2") + "r_P_tot  \t0.27\n" +
                           block_text("0.987869", "0.0615272");
  const auto read = last_console_fit_terms(text);
  ASSERT_TRUE(std::holds_alternative<console_fit_terms>(read)) << std::get<std::string>(read);
  const console_fit_terms& terms = std::get<console_fit_terms>(read);
  EXPECT_EQ(terms.objective_text, "0.987869");
  const std::vector<std::pair<std::string, double>> expected = {
      {"P_tot", 0.0615272}, {"F_tot", 0.0475587}, {"B_GB", 0.251484},   {"B_GOM", 0.131412},
      {"B_SNE", 0.265094},  {"S_GB", 0.121048},   {"S_GOM", 0.0332971}, {"S_SNE", 0.0764478}};
  EXPECT_EQ(terms.terms, expected);
}

struct unreadable_case {
  std::string name;
  std::string text;
  std::string reason;
};

class unreadable_console_test : public testing::TestWithParam<unreadable_case> {};

TEST_P(unreadable_console_test, GivesTheReason) {
  const auto read = last_console_fit_terms(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_NE(std::get<std::string>(read).find(GetParam().reason), std::string::npos)
      << std::get<std::string>(read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, unreadable_console_test,
    testing::Values(
        unreadable_case{"NoObjective", "Unknown option -ctl -- ignored\n", "no \"obj func"},
        unreadable_case{"CutShort", block_text("1", "0.2").substr(0, 60), "not by fit term 3 of 8"},
        unreadable_case{"NotANumber", block_text("1", "nan"), "not by fit term 1 of 8"},
        unreadable_case{"MalformedNumber", block_text("1", "0.2x"), "\"ssqP_tot  \t0.2x\""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
