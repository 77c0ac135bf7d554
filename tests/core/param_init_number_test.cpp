#include "framework/core/param_init_number.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/binary_stream.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/core/run_context.h"
#include "support/captured_print.h"
#include "tests/ad/ad_test_support.h"

namespace {

class DeclarationTest : public ::testing::Test {};

struct bounded_start_case {
  const char* name;
  bool start_value_set;
  double start_value;
  double initial_value;
};

void PrintTo(const bounded_start_case& c, std::ostream* os) {
  *os << c.name;
}

// Bounds -4.6 and -0.11, whose midpoint is (-4.6 - 0.11) / 2 = -2.355.
const bounded_start_case bounded_start_cases[] = {
    {"InsideTheBounds", true, -3, -3},
    {"JustInsideTheUpperBound", true, -0.1100001, -0.1100001},
    {"BelowTheLowerBound", true, -5, -2.355},
    {"OnTheUpperBound", true, -0.11, -2.355},
    {"OnTheLowerBound", true, -4.6, -2.355},
    {"NeverSet", false, 0, -2.355},
};

class BoundedStartTest : public DeclarationTest,
                         public ::testing::WithParamInterface<bounded_start_case> {};

TEST_P(BoundedStartTest, StartValueStrictlyInsideOrElseTheMidpoint) {
  const bounded_start_case& c = GetParam();
  param_init_bounded_number x;
  if (c.start_value_set) x.set_start_value(c.start_value);
  x.allocate(-4.6, -0.11, 2, "log_r");
  EXPECT_DOUBLE_EQ(value(x), c.initial_value);
  EXPECT_EQ(x.lower_bound, -4.6);
  EXPECT_EQ(x.upper_bound, -0.11);
}

INSTANTIATE_TEST_SUITE_P(StartValues, BoundedStartTest, ::testing::ValuesIn(bounded_start_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeclarationTest, UnboundedObjectTakesItsStartValueOrZero) {
  param_init_number set, unset;
  set.set_start_value(-1e6);
  set.allocate(-1, "set");
  unset.allocate("unset");
  EXPECT_EQ(value(set), -1e6);
  EXPECT_EQ(value(unset), 0.0);
}

TEST_F(DeclarationTest, RecordsNamePhaseAndRegistration) {
  param_init_number fixed;
  param_init_bounded_number later;
  param_init_bounded_number first;
  fixed.allocate(-1, "fixed");
  later.allocate(0, 1, 3, "later");
  first.allocate(0, 1, "first");
  EXPECT_EQ(fixed.phase_start, -1);
  EXPECT_EQ(later.phase_start, 3);
  EXPECT_EQ(first.phase_start, 1);
  EXPECT_EQ(max_phase(), 3);
  ASSERT_EQ(parameter_registry::size(), 3);
  EXPECT_EQ(&parameter_registry::object(0), static_cast<initial_params*>(&fixed));
  EXPECT_EQ(parameter_registry::object(2).label(), "first");
}

// Declarations in a directory holding the initial parameter files of a program "shoal".
class ParameterFileTest : public DeclarationTest {
 protected:
  ParameterFileTest() {
    char original[PATH_MAX];
    if (getcwd(original, sizeof original) == nullptr) ADD_FAILURE() << "no working directory";
    original_directory_ = original;
    if (chdir(directory_.path().c_str()) != 0)
      ADD_FAILURE() << "cannot enter " << directory_.path();
    std::ofstream("shoal.dat");
  }
  ~ParameterFileTest() override {
    if (chdir(original_directory_.c_str()) != 0) ADD_FAILURE() << "cannot return";
  }

  static void write_text(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  static void write_binary(const std::vector<double>& values, int extra_bytes = 0) {
    {
      uostream out("shoal.bin");
      for (double v : values) out << v;
    }
    std::ofstream("shoal.bin", std::ios::binary | std::ios::app) << std::string(extra_bytes, 'x');
  }

  // Opens the input files as the program does, then declares, in this order:
  //   a in (1, 10), phase 1, starting at 5;  k unbounded, fixed, starting at 300;
  //   c in (-16, -2.3), phase 3, starting at -4.7.
  void declare() {
    const command_line command({"shoal"});
    current_inputs() = run_inputs::named_from(command);
    current_inputs().open_files(command);
    a_.set_start_value(5);
    k_.set_start_value(300);
    c_.set_start_value(-4.7);
    a_.allocate(1, 10, 1, "a");
    k_.allocate(-1, "k");
    c_.allocate(-16, -2.3, 3, "c");
  }

  std::vector<double> values() const { return {value(a_), value(k_), value(c_)}; }

  param_init_bounded_number a_;
  param_init_number k_;
  param_init_bounded_number c_;

 private:
  ad_test::temporary_directory directory_;
  std::string original_directory_;
};

TEST_F(ParameterFileTest, TextFileSuppliesEveryValueUnchecked) {
  write_text("shoal.pin", "# a:\n20\n# k:\n310\n# c:\n-3.5\n");
  declare();
  // 20 lies above the bounds of a: it is kept as read, and moved only when packed.
  EXPECT_EQ(values(), (std::vector<double>{20, 310, -3.5}));
  captured_print printed;
  dvector x(1, 1);
  parameter_registry::copy_to_independent(x);
  EXPECT_EQ(printed.text(),
            "variable out of bounds in boundpin: variable = 20; min = 1; max = 10\n");
}

TEST_F(ParameterFileTest, BinaryFileSuppliesEveryValue) {
  write_binary({2.5, 320, -4});
  declare();
  EXPECT_EQ(values(), (std::vector<double>{2.5, 320, -4}));
}

TEST_F(ParameterFileTest, BinaryFileWinsOverTextFile) {
  write_text("shoal.pin", "20 310 -3.5\n");
  write_binary({2.5, 320, -4});
  declare();
  EXPECT_EQ(values(), (std::vector<double>{2.5, 320, -4}));
}

struct bad_file_case {
  const char* name;
  const char* pin_text;  // or none
  std::vector<double> bin_values;
  int bin_extra_bytes;
  const char* message;
};

void PrintTo(const bad_file_case& c, std::ostream* os) {
  *os << c.name;
}

const bad_file_case bad_file_cases[] = {
    {"ShortBinaryFile",
     nullptr,
     {2.5, 320},
     0,
     "Error reading binary initial parameter file shoal.bin: it ends before the value of c"},
    {"BinaryFileEndingInsideAValue",
     nullptr,
     {2.5, 320},
     5,
     "Error reading binary initial parameter file shoal.bin: it ends before the value of c"},
    {"EmptyBinaryFile",
     nullptr,
     {},
     0,
     "Error reading binary initial parameter file shoal.bin: it ends before the value of a"},
    // The text file cannot hold these; the binary file can.
    {"NotANumberInBinaryFile",
     nullptr,
     {2.5, std::nan(""), -4},
     0,
     "Error reading binary initial parameter file shoal.bin: the value of k is nan, not a finite "
     "number"},
    {"InfinityInBinaryFile",
     nullptr,
     {2.5, 320, HUGE_VAL},
     0,
     "Error reading binary initial parameter file shoal.bin: the value of c is inf, not a finite "
     "number"},
    {"MinusInfinityInBinaryFile",
     nullptr,
     {-HUGE_VAL},
     0,
     "Error reading binary initial parameter file shoal.bin: the value of a is -inf, not a "
     "finite number"},
    {"ShortTextFile",
     "2.5 320 # c is missing\n",
     {},
     -1,
     "Error reading shoal.pin: it ends before the value of c"},
    {"MalformedTextValue",
     "2.5 abc -4\n",
     {},
     -1,
     "Error reading shoal.pin: the value of k \"abc\" is not a number"},
    {"TextValueWithTrailingCharacters",
     "2.5 320 -4x\n",
     {},
     -1,
     "Error reading shoal.pin: the value of c \"-4x\" is not a number"},
};

class BadParameterFileTest : public ParameterFileTest,
                             public ::testing::WithParamInterface<bad_file_case> {};

TEST_P(BadParameterFileTest, NamesTheFileAndTheParameterAndEndsTheRun) {
  const bad_file_case& c = GetParam();
  if (c.pin_text != nullptr) write_text("shoal.pin", c.pin_text);
  if (c.bin_extra_bytes >= 0) write_binary(c.bin_values, c.bin_extra_bytes);
  EXPECT_EXIT(declare(), ::testing::ExitedWithCode(1), std::string("^") + c.message + "\n$");
}

INSTANTIATE_TEST_SUITE_P(Files, BadParameterFileTest, ::testing::ValuesIn(bad_file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
