#include "tools/report/chain_console.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temporary_directory.h"

namespace {

struct console_case {
  const char* name;
  std::string log;
  std::optional<double> rate;
};

void PrintTo(const console_case& c, std::ostream* os) {
  *os << c.name;
}

class ConsoleAcceptanceRate : public ::testing::TestWithParam<console_case> {};

TEST_P(ConsoleAcceptanceRate, IsTheLastOnePrinted) {
  temporary_directory directory;
  const std::filesystem::path log = directory.file("stdout.log");
  std::ofstream(log, std::ios::binary) << GetParam().log;
  EXPECT_EQ(acceptance_rate_from_console(log), GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ConsoleAcceptanceRate,
    ::testing::Values(
        console_case{"TheLastProgressLine",
                     " adaptive burn-in 200  acceptance rate 0.4 0.4  scale 1\n"
                     "-5.1 -5.1\n mcmc sim 1  acceptance rate 0 0\n"
                     "-5.2 -5.2\n mcmc sim 201  acceptance rate 0.233831 0.24\n",
                     0.233831},
        console_case{"BurnInOnly", " adaptive burn-in 200  acceptance rate 0.4 0.4  scale 1\n",
                     std::nullopt},
        console_case{"NoChain", "Estimating row 1 out of 30 for hessian\n", std::nullopt},
        console_case{"ALineCutShort", " mcmc sim 201  acceptance rate 0.21 0.2\n mcmc sim 4", 0.21},
        console_case{"ARateThatIsNoShare", " mcmc sim 201  acceptance rate 1.5 0.2\n",
                     std::nullopt},
        console_case{"FarFromTheStartOfALongLog",
                     std::string(200000, 'x') + "\n mcmc sim 9  acceptance rate 0.3 0.3\n", 0.3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleAcceptanceRate, NoneWithoutALog) {
  temporary_directory directory;
  EXPECT_EQ(acceptance_rate_from_console(directory.file("stdout.log")), std::nullopt);
}

}  // namespace
