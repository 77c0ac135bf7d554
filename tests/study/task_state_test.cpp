#include "tools/study/task_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_run.h"
#include "tools/study/slurm_engine.h"
#include "tools/study/study_layout.h"

namespace {

struct state_case {
  std::string name;
  // Absent when null.
  const char* exit_code_text;
  bool report_exists;
  task_status expected;
  int expected_code;
};

class task_state_test : public testing::TestWithParam<state_case> {};

TEST_P(task_state_test, IsCompleteOnlyWithExitCodeZeroAndAReport) {
  const state_case& c = GetParam();
  program_run scratch;
  if (c.exit_code_text != nullptr) scratch.write_file(task_files::exit_code, c.exit_code_text);
  if (c.report_exists) scratch.write_file(task_files::report, "{}");
  const task_state state = read_task_state(scratch.directory());
  EXPECT_EQ(state.status, c.expected);
  if (c.expected == task_status::failed) {
    EXPECT_EQ(state.exit_code, c.expected_code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, task_state_test,
    testing::Values(state_case{"NeverRun", nullptr, false, task_status::unfinished, 0},
                    state_case{"Complete", "0\n", true, task_status::complete, 0},
                    // Stopped between the report and the exit code file: runs again.
                    state_case{"ReportWithoutExitCode", nullptr, true, task_status::unfinished, 0},
                    state_case{"ZeroWithoutReport", "0\n", false, task_status::unfinished, 0},
                    state_case{"Failed", "1\n", false, task_status::failed, 1},
                    state_case{"KilledBySignal", "137\n", false, task_status::failed, 137},
                    state_case{"GarbledExitCode", "0x\n", true, task_status::unfinished, 0},
                    state_case{"EmptyExitCode", "", true, task_status::unfinished, 0}),
    [](const auto& info) { return info.param.name; });

TEST(tasks_to_run_test, AllButTheCompleteOnesInIdOrder) {
  const std::vector<task_state> states = {{task_status::complete, 0},
                                          {task_status::failed, 1},
                                          {task_status::unfinished, 0},
                                          {task_status::complete, 0},
                                          {task_status::unfinished, 0}};
  EXPECT_EQ(tasks_to_run(states), (std::vector<int>{2, 3, 5}));
  EXPECT_TRUE(tasks_to_run({{task_status::complete, 0}}).empty());
}

struct indices_case {
  std::string name;
  std::vector<int> ids;
  std::string expected;
};

class array_indices_test : public testing::TestWithParam<indices_case> {};

TEST_P(array_indices_test, WritesRunsAsRanges) {
  EXPECT_EQ(array_indices(GetParam().ids), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, array_indices_test,
    testing::Values(indices_case{"One", {7}, "7"}, indices_case{"OneRun", {1, 2, 3, 4}, "1-4"},
                    indices_case{"Mixed", {1, 2, 4, 6, 7, 8, 10}, "1-2,4,6-8,10"},
                    indices_case{"Pairs", {3, 4, 9, 10}, "3-4,9-10"}),
    [](const auto& info) { return info.param.name; });

TEST(slurm_script_test, OneArrayElementPerTaskRunningTheTaskRunner) {
  engine_options engine;
  engine.jobs = 2;
  engine.partition = "short";
  engine.slurm_arguments = {"--mem=1G"};
  const std::string script = slurm_script("/runs/out/jitter", "/opt/shoal/shoal-study",
                                          {0, {1, 2, 3, 5}}, engine, "shoal-jitter");
  EXPECT_NE(script.find("#SBATCH --array=1-3,5%2\n"), std::string::npos) << script;
  EXPECT_NE(script.find("#SBATCH --cpus-per-task=1\n"), std::string::npos);
  EXPECT_NE(script.find("#SBATCH --partition=\"short\"\n"), std::string::npos);
  EXPECT_NE(script.find("#SBATCH --mem=1G\n"), std::string::npos);
  EXPECT_NE(script.find("exec /opt/shoal/shoal-study run-task /runs/out/jitter \"$task\"\n"),
            std::string::npos)
      << script;
}

// sbatch reads an #SBATCH value up to a blank, a quote or a '#' unless it is quoted; the
// shell line needs its own quoting.
TEST(slurm_script_test, PathsWithBlanksQuotesAndHashesAreQuotedForSbatchAndTheShell) {
  const std::string script = slurm_script("/runs/my \"out\" #2/jitter", "/opt/it's/shoal-study",
                                          {4, {1, 2}}, engine_options{}, "shoal-jitter");
  EXPECT_NE(script.find("#SBATCH --output=\"/runs/my \\\"out\\\" #2/jitter/slurm-%A_%a+4.out\"\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("task=$(printf %04d \"$((SLURM_ARRAY_TASK_ID + 4))\")\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("exec '/opt/it'\\''s/shoal-study' run-task '/runs/my \"out\" #2/jitter' "
                        "\"$task\"\n"),
            std::string::npos)
      << script;
}

struct split_case {
  const char* name;
  std::vector<int> ids;
  int max_array_size;
  std::vector<std::pair<int, std::string>> arrays;  // offset, indices
};

void PrintTo(const split_case& c, std::ostream* os) {
  *os << c.name;
}

class split_into_arrays_test : public testing::TestWithParam<split_case> {};

TEST_P(split_into_arrays_test, EveryIndexStaysBelowTheClustersLimit) {
  const std::vector<slurm_array> arrays =
      split_into_arrays(GetParam().ids, GetParam().max_array_size);
  std::vector<std::pair<int, std::string>> found;
  for (const slurm_array& array : arrays)
    found.emplace_back(array.offset, array_indices(array.indices));
  EXPECT_EQ(found, GetParam().arrays);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, split_into_arrays_test,
    testing::Values(split_case{"NoLimitKnown", {1, 2, 3000}, 0, {{0, "1-2,3000"}}},
                    split_case{"WithinTheLimit", {1, 2, 3}, 4, {{0, "1-3"}}},
                    split_case{
                        "BeyondIt", {1, 2, 3, 4, 5, 9}, 4, {{0, "1-3"}, {3, "1-2"}, {8, "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
