#include "framework/driver/run_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "framework/core/run_context.h"
#include "support/argument_list.h"
#include "support/captured_print.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class run_startup_test : public scratch_directory_test {};

struct base_name_case {
  const char* program_path;
  const char* program_name;
};

void PrintTo(const base_name_case& c, std::ostream* os) {
  *os << c.program_path;
}

class program_name_test : public scratch_directory_test,
                          public ::testing::WithParamInterface<base_name_case> {};

TEST_P(program_name_test, DropsDirectoryAndExtension) {
  argument_list line({GetParam().program_path});
  CaptureStderr();
  run_startup startup(line.argc(), line.argv());
  GetCapturedStderr();
  EXPECT_EQ(current_inputs().program_name.str(), GetParam().program_name);
  EXPECT_EQ(current_inputs().working_directory_given, 0);
}

INSTANTIATE_TEST_SUITE_P(ProgramPaths, program_name_test,
                         ::testing::Values(base_name_case{"C:\\dir\\prog.exe", "prog"},
                                           base_name_case{"./prog", "prog"},
                                           base_name_case{"prog.old.exe", "prog"},
                                           base_name_case{"prog", "prog"},
                                           base_name_case{"/usr/local/bin/prog", "prog"},
                                           base_name_case{"C:prog.exe", "prog"},
                                           base_name_case{"../runs.v2/prog.exe", "prog"},
                                           base_name_case{"prog.", "prog."}));

TEST_F(run_startup_test, KeepsCommandLineForLaterLookups) {
  argument_list line({"./prog", "-nohess", "-maxfn", "50"});
  CaptureStderr();
  run_startup startup(line.argc(), line.argv());
  GetCapturedStderr();
  const command_line& command = current_command_line();
  ASSERT_EQ(command.size(), 4);
  EXPECT_STREQ(command[0], "./prog");
  EXPECT_STREQ(command[3], "50");
  EXPECT_EQ(command.argument("-maxfn"), std::string("50"));
}

struct working_directory_case {
  std::vector<const char*> arguments;
  const char* program_name;
  const char* working_directory;
  int given;
  const char* error_output;
};

void PrintTo(const working_directory_case& c, std::ostream* os) {
  *os << testing::PrintToString(c.arguments);
}

class working_directory_test : public scratch_directory_test,
                               public ::testing::WithParamInterface<working_directory_case> {};

TEST_P(working_directory_test, PutsDirectoryBeforeBaseName) {
  const working_directory_case& c = GetParam();
  ASSERT_EQ(mkdir("out", 0700), 0);
  argument_list line(c.arguments);
  CaptureStderr();
  run_startup startup(line.argc(), line.argv());
  EXPECT_EQ(GetCapturedStderr(), c.error_output);
  EXPECT_EQ(current_inputs().program_name.str(), c.program_name);
  EXPECT_EQ(current_inputs().working_directory.str(), c.working_directory);
  EXPECT_EQ(current_inputs().working_directory_given, c.given);
}

constexpr const char* invalid_directory =
    "Invalid input data command line option -- ignored\n"
    "Error trying to open data input file prog.dat\n"
    "prog.dat: No such file or directory\n";
constexpr const char* no_data_in_out =
    "Error trying to open data input file out/prog.dat\n"
    "out/prog.dat: No such file or directory\n";

INSTANTIATE_TEST_SUITE_P(
    WorkingDirectories, working_directory_test,
    ::testing::Values(
        working_directory_case{{"prog.exe", "-wd", "out"}, "out/prog", "out/", 1, no_data_in_out},
        working_directory_case{{"./prog", "-wd", "out/"}, "out/prog", "out/", 1, no_data_in_out},
        working_directory_case{{"prog", "-wd", "-nohess"}, "prog", "", 0, invalid_directory},
        working_directory_case{{"prog", "-wd"}, "prog", "", 0, invalid_directory},
        working_directory_case{{"prog", "-wd", ""}, "prog", "", 0, invalid_directory}));

TEST_F(run_startup_test, WorkingDirectoryHoldsDataAndLogFiles) {
  ASSERT_EQ(mkdir("out", 0700), 0);
  write_file("out/prog.dat", "3\n");
  argument_list line({"prog.exe", "-wd", "out"});
  {
    run_startup startup(line.argc(), line.argv());
    ASSERT_NE(current_inputs().data_stream, nullptr);
    EXPECT_EQ(current_inputs().data_stream->file_name().str(), "out/prog.dat");
    int years = 0;
    *current_inputs().data_stream >> years;
    EXPECT_EQ(years, 3);
  }
  EXPECT_TRUE(std::filesystem::exists("out/prog.log"));
  EXPECT_FALSE(std::filesystem::exists("prog.log"));
}

// The usage text ends the process; these tests turn the end into an exception so that they
// can look at what was printed and at what had been opened by then.
struct exit_requested {
  int code;
};
void throw_exit_request(int code) {
  throw exit_requested{code};
}

class usage_test : public scratch_directory_test {
 protected:
  void SetUp() override {
    scratch_directory_test::SetUp();
    exit_hook = throw_exit_request;
  }
  void TearDown() override {
    exit_hook = saved_exit_hook_;
    scratch_directory_test::TearDown();
  }

  // The exit code requested during the start-up, or -1 when construction finished.
  static int construct(argument_list& line) {
    try {
      run_startup startup(line.argc(), line.argv());
    } catch (const exit_requested& request) {
      return request.code;
    }
    return -1;
  }

  captured_print printed;

 private:
  exit_function saved_exit_hook_ = exit_hook;
};

constexpr const char* expected_usage =
    " Zorvik version 5.0.1\n"
    " USAGE--prog options\n"
    " where an option consists of -option_tag followed by arguments if necessary\n"
    " -ainp NAME      change default ascii input parameter file name to NAME\n"
    " -binp NAME      change default binary input parameter file name to NAME\n"
    " -est            only do the parameter estimation\n"
    " -noest          do not do the parameter estimation (optimization) \n"
    " -ind NAME       change default input data file name to NAME\n"
    " -lmn N          use limited memory quasi newton -- keep N steps\n"
    " -dd N           check derivatives after n function evaluations\n"
    " -lprof          perform profile likelihood calculations\n"
    " -maxph N        increase the maximum phase number to N\n"
    " -mcdiag         use diagonal covariance matrix for mcmc with diagonal values 1\n"
    " -mcmc [N]       perform markov chain monte carlo with N simulations\n"
    " -mcmult N       multiplier N for mcmc default\n"
    " -mcr            resume previous mcmc\n"
    " -mcnoscale      don't rescale step size for mcmc depending on acceptance rate\n"
    " -nosdmcmc       turn off mcmc histogram calcs to make mcsave run faster\n"
    " -mcgrope N      use probing strategy for mcmc with factor N\n"
    " -mcseed N       seed for random number generator for markov chain monte carlo\n"
    " -mccale N       rescale step size for first N evaluations\n"
    " -mcsave N       save the parameters for every N'th simulation\n"
    " -mceval         Go throught the saved mcmc values from a previous mcsave\n"
    " -crit N         set gradient magnitude convergence criterion to N\n"
    " -iprint N       print out function minimizer report every N iterations\n"
    " -maxfn N        set maximum number opf function eval's to N\n"
    " -rs             if function minmimizer can't make progress rescale and try again\n"
    " -nox            don't show vector and gradient values in function minimizer screen "
    "report\n"
    " -phase N        start minimization in phase N\n"
    " -simplex        use simplex algorithm for minimization (new test version)\n"
    " -nohess         don't do hessian or delta method for std dev\n"
    " -sdonly         do delta method for std dev estimates without redoing hessian\n"
    " -ams N          set arrmblsize to n (ARRAY_MEMBLOCK_SIZE)\n"
    " -cbs N          set CMPDIF_BUFFER_SIZE to n (ARRAY_MEMBLOCK_SIZE)\n"
    " -gbs N          set GRADSTACK_BUFFER_SIZE to n (ARRAY_MEMBLOCK_SIZE)\n"
    " -? or -help     this message\n";

TEST_F(usage_test, HelpPrintsUsageAndEndsBeforeOpeningAnyFile) {
  for (const char* tag : {"-help", "-?"}) {
    printed.text().clear();
    argument_list line({"C:\\runs\\prog.old.exe", "-ainp", "missing.pin", tag});
    CaptureStderr();
    EXPECT_EQ(construct(line), 0) << tag;
    EXPECT_EQ(GetCapturedStderr(), "") << tag;
    EXPECT_EQ(printed.text(), expected_usage) << tag;
    EXPECT_EQ(current_inputs().data_stream, nullptr);
    EXPECT_FALSE(std::filesystem::exists("prog.log"));
  }
}

TEST_F(usage_test, HelpAsProgramPathIsNotAnOption) {
  argument_list line({"-help"});
  CaptureStderr();
  EXPECT_EQ(construct(line), -1);
  GetCapturedStderr();
  EXPECT_EQ(printed.text(), "");
}

// A variable set for the test's length, unset again afterwards.
class scoped_variable {
 public:
  scoped_variable(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~scoped_variable() { unsetenv(name_); }
  scoped_variable(const scoped_variable&) = delete;
  scoped_variable& operator=(const scoped_variable&) = delete;

 private:
  const char* name_;
};

TEST_F(run_startup_test, WorkspaceFilesGoWhereTheEnvironmentSays) {
  ASSERT_EQ(mkdir("first", 0700), 0);
  ASSERT_EQ(mkdir("others", 0700), 0);
  const scoped_variable first("ADTMP", "first");
  const scoped_variable others("ADTMP1", "others/");
  argument_list line({"prog"});
  CaptureStderr();
  run_startup startup(line.argc(), line.argv());
  GetCapturedStderr();
  const auto workspace = startup.make_workspace(150000);
  EXPECT_EQ(workspace->temporary_files(),
            (std::vector<std::string>{"first/gradfil1.tmp", "others/gradfil2.tmp",
                                      "others/cmpdiff.tmp", "others/varssave.tmp"}));
}

TEST_F(run_startup_test, WorkspaceFilesAreInTheCurrentDirectoryWithoutTheVariables) {
  unsetenv("ADTMP");
  unsetenv("ADTMP1");
  argument_list line({"prog"});
  CaptureStderr();
  run_startup startup(line.argc(), line.argv());
  GetCapturedStderr();
  const auto workspace = startup.make_workspace(150000);
  EXPECT_EQ(
      workspace->temporary_files(),
      (std::vector<std::string>{"gradfil1.tmp", "gradfil2.tmp", "cmpdiff.tmp", "varssave.tmp"}));
}

TEST_F(run_startup_test, HelpEndsProcessWithCodeZero) {
  argument_list line({"prog", "-help"});
  EXPECT_EXIT(run_startup(line.argc(), line.argv()), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
