// Reading plan.json: a plan reads back as written; one that is not a plan, or holds values no
// study could run with, is refused with the file and the reason.

#include "tools/study/study_plan.h"

#include <gtest/gtest.h>

#include <functional>

#include "tools/study/study_files.h"

namespace {

nlohmann::ordered_json chains_plan() {
  study_plan plan;
  plan.kind = study_kind::chains;
  plan.options.data = "/data/shoal.dat";
  plan.data_sha256 = std::string(64, 'a');
  for (const char* name : {"shoal", "shoal_report", "shoal_simulate", "shoal_study"}) {
    plan.programs[name] = {{"path", std::string("/opt/shoal/") + name},
                           {"sha256", std::string(64, 'b')}};
  }
  plan.tasks = 4;
  plan.jobs = 2;
  return plan_record(plan);
}

TEST(study_plan_test, APlanReadsBackAsWritten) {
  const nlohmann::ordered_json record = chains_plan();
  const study_plan plan = parse_plan(record.dump(), "plan.json");
  EXPECT_EQ(plan_record(plan), record);
}

struct refused_plan {
  const char* name;
  std::function<void(nlohmann::ordered_json&)> edit;
  const char* message;
};

void PrintTo(const refused_plan& c, std::ostream* os) {
  *os << c.name;
}

class refused_plan_test : public testing::TestWithParam<refused_plan> {};

TEST_P(refused_plan_test, IsAStudyErrorNamingTheFile) {
  nlohmann::ordered_json record = chains_plan();
  GetParam().edit(record);
  try {
    parse_plan(record.dump(), "/s/chains/plan.json");
    FAIL() << "accepted";
  } catch (const study_error& error) {
    EXPECT_NE(
        std::string(error.what()).find(std::string("/s/chains/plan.json: ") + GetParam().message),
        std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, refused_plan_test,
    testing::Values(refused_plan{"OfAnEarlierShoalStudy", [](auto& r) { r["schema"] = 1; },
                                 "planned by an earlier shoal-study"},
                    refused_plan{"WithoutTheDatasChecksum", [](auto& r) { r.erase("data_sha256"); },
                                 "the plan holds no SHA-256 of its data"},
                    refused_plan{"WithoutAProgram",
                                 [](auto& r) { r["programs"].erase("shoal_report"); },
                                 "the plan does not record the program shoal_report"},
                    refused_plan{"DrawsAsAFloat", [](auto& r) { r["options"]["draws"] = 1e20; },
                                 "the plan's draws is not a whole number from 1 to 2147483647"},
                    refused_plan{"ANegativeSeed", [](auto& r) { r["options"]["seed"] = -1; },
                                 "the plan's seed is not a whole number"},
                    refused_plan{"AKindThatIsNoString",
                                 [](auto& r) {
                                   r["kind"] = {{"a", 1}};
                                 },
                                 "no known kind of study"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
