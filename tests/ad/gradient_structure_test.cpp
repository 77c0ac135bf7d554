#include "ad/gradient_structure.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ad/array_memory.h"
#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "ad/dvariable.h"
#include "linalg/dvector.h"
#include "support/allocation_counter.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::scoped_environment_variable;
using ad_test::temporary_directory;
using strings = std::vector<std::string>;

class SecondWorkspaceTest : public ad_test::WorkspaceTest {};

TEST_F(SecondWorkspaceTest, EndsTheRunWithThreeLines) {
  EXPECT_EXIT(gradient_structure second, ::testing::ExitedWithCode(1),
              "^More than one gradient_structure object has been declared\\.\n"
              "  Only one gradient_structure object can exist\\. Check the scope\n"
              "  of the objects declared\\.\n$");
}

class TemporaryFilesTest : public ::testing::Test {
 protected:
  static bool empty_file(const std::string& path) {
    std::error_code error;
    return std::filesystem::file_size(path, error) == 0 && !error;
  }

  temporary_directory gradient_directory_;
  temporary_directory other_directory_;
};

TEST_F(TemporaryFilesTest, AreCreatedEmptyInTheNamedDirectoriesAndRemovedWithTheWorkspace) {
  std::ofstream(other_directory_.file("cmpdiff.tmp")) << "left from an earlier run";
  auto workspace = std::make_unique<gradient_structure>(
      150000, gradient_structure::temporary_directories{gradient_directory_.path(),
                                                        other_directory_.path() + "/"});

  EXPECT_EQ(
      workspace->temporary_files(),
      (strings{gradient_directory_.file("gradfil1.tmp"), other_directory_.file("gradfil2.tmp"),
               other_directory_.file("cmpdiff.tmp"), other_directory_.file("varssave.tmp")}));
  EXPECT_EQ(gradient_directory_.entries(), strings{"gradfil1.tmp"});
  EXPECT_EQ(other_directory_.entries(), (strings{"cmpdiff.tmp", "gradfil2.tmp", "varssave.tmp"}));
  for (const std::string& path : workspace->temporary_files()) {
    EXPECT_TRUE(empty_file(path)) << path;
  }

  workspace.reset();
  EXPECT_EQ(gradient_directory_.entries(), strings{});
  EXPECT_EQ(other_directory_.entries(), strings{});
}

TEST_F(TemporaryFilesTest, WithoutDirectoriesAreInTheWorkingDirectoryAndRemovedAtExit) {
  const std::string working_directory = gradient_directory_.path();
  EXPECT_EXIT(
      {
        if (chdir(working_directory.c_str()) != 0) std::exit(2);
        gradient_structure workspace;
        for (const char* name : {"gradfil1.tmp", "gradfil2.tmp", "cmpdiff.tmp", "varssave.tmp"}) {
          if (!empty_file(name)) std::exit(3);
        }
        // Ends without destroying the workspace.
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(gradient_directory_.entries(), strings{});
}

TEST_F(TemporaryFilesTest, AreRemovedWhenAnEndingSignalStopsTheProcess) {
  const gradient_structure::temporary_directories directories{gradient_directory_.path(),
                                                              other_directory_.path()};
  EXPECT_EXIT(
      {
        gradient_structure workspace(150000, directories);
        std::raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(gradient_directory_.entries(), strings{});
  EXPECT_EQ(other_directory_.entries(), strings{});
}

// Each buffer that cannot be had is named with the size asked for it.
struct buffer_case {
  const char* name;
  long gradient_stack_entries;
  long intermediate_bytes;
  const char* message;
};

void PrintTo(const buffer_case& c, std::ostream* os) {
  *os << c.name;
}

const buffer_case buffer_cases[] = {
    {"GradientStack", 1L << 56, 1400000,
     "^Memory allocation error in grad_stack constructor\n"
     " trying to allocate 2882303761517117440 bytes\n$"},
    {"IntermediateValues", 40000, 1L << 62,
     "^Error trying to allocate memory for DF_FILE buffer\n"
     " trying to allocate 4611686018427387904 bytes\n$"},
};

class BufferAllocationTest : public ::testing::TestWithParam<buffer_case> {};

TEST_P(BufferAllocationTest, FailureNamesTheBufferAndItsSize) {
  const buffer_case& c = GetParam();
  EXPECT_EXIT(
      {
        gradient_structure::set_GRADSTACK_BUFFER_SIZE(c.gradient_stack_entries);
        gradient_structure::set_CMPDIF_BUFFER_SIZE(c.intermediate_bytes);
        gradient_structure workspace;
      },
      ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(Buffers, BufferAllocationTest, ::testing::ValuesIn(buffer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemporaryFileErrorTest, AFileThatCannotBeOpenedEndsTheRunAndLeavesNoOtherFile) {
  // The death test runs in a fresh process, so that the clean-up at exit is not inherited
  // from earlier tests. That process runs this test again from the start and takes the
  // directory from the environment.
  const std::string old_style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* inherited = std::getenv("SHOAL_AD_TEST_DIRECTORY");
  std::optional<temporary_directory> created;
  if (inherited == nullptr) created.emplace();
  const std::string directory = inherited != nullptr ? inherited : created->path();
  scoped_environment_variable shared("SHOAL_AD_TEST_DIRECTORY", directory);
  const gradient_structure::temporary_directories directories{directory, directory + "/missing"};

  EXPECT_EXIT(gradient_structure workspace(150000, directories), ::testing::ExitedWithCode(1),
              "^Error opening temporary gradient file " + directory + "/missing/gradfil2\\.tmp\n" +
                  directory + "/missing/gradfil2\\.tmp: No such file or directory\n$");
  GTEST_FLAG_SET(death_test_style, old_style);
  EXPECT_TRUE(std::filesystem::is_empty(directory));
}

// Room for exactly 100 active elements.
constexpr int array_memory_elements = 100;

class ArrayMemoryTest : public ad_test::WorkspaceTest {
 protected:
  ArrayMemoryTest() : WorkspaceTest(array_memory_elements * sizeof(dvariable)) {}
  static std::size_t in_use() { return array_memory::instance().bytes_in_use(); }
};

TEST_F(ArrayMemoryTest, VectorsFillingTheSizeExactlyFit) {
  const std::size_t before = in_use();
  dvar_vector a(1, 60);
  dvar_vector b(-9, 30);
  EXPECT_EQ(in_use() - before, array_memory_elements * sizeof(dvariable));
}

TEST_F(ArrayMemoryTest, OneElementMoreEndsTheRun) {
  dvar_vector a(1, 60);
  EXPECT_EXIT(dvar_vector b(1, 41), ::testing::ExitedWithCode(1),
              "^ No memory for dvar_vectors\n"
              " Need to increase ARRAY_MEMBLOCK_SIZE parameter\n"
              "In gradient_structure declaration\n$");
}

TEST_F(ArrayMemoryTest, MemoryOfDestroyedVectorsIsUsedAgain) {
  const std::size_t before = in_use();
  const dvariable* first_storage = nullptr;
  {
    dvar_vector a(1, 60);
    first_storage = a.begin();
  }
  EXPECT_EQ(in_use(), before);
  dvar_vector b(0, 59);
  EXPECT_EQ(b.begin(), first_storage);
}

TEST_F(ArrayMemoryTest, TemporariesOfRepeatedOperationsStayWithinTheSize) {
  const std::size_t before = in_use();
  {
    dvar_vector a(1, 45);
    for (int k = 0; k < 1000; ++k) {
      a = a + 1.0;
      const dvar_vector copy = a;
    }
    EXPECT_EQ(a(45).value(), 1000.0);
  }
  EXPECT_EQ(in_use(), before);
}

// A workspace that starts with room for only a few tape variables and partials, so that
// the first evaluation must enlarge the recording.
class TapeReuseTest : public ad_test::WorkspaceTest {
 protected:
  TapeReuseTest() {
    workspace_.reset();
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(4);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(64);
    workspace_ = std::make_unique<gradient_structure>(150000, directories());
  }
  ~TapeReuseTest() override {
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(40000);
    gradient_structure::set_CMPDIF_BUFFER_SIZE(1400000);
  }

  // One function evaluation as the phase loop runs it.
  double evaluate(const dvector& x, dvector& g) {
    gradient_structure::set_YES_DERIVATIVES();
    const dvar_vector v = make_independent(x);
    dvariable total = norm2(log(exp(v) + 1.0) - x) + sum(elem_prod(x, v));
    for (int i = v.indexmin(); i <= v.indexmax(); ++i) total += sin(v(i)) / (1.0 + square(v(i)));
    compute_gradient(x.size(), g);
    return total.value();
  }
};

TEST_F(TapeReuseTest, LaterEvaluationsAllocateNothingAndHoldNoMoreArrayMemory) {
  dvector x(1, 20);
  for (int i = 1; i <= 20; ++i) x(i) = 0.1 * i - 1.0;
  dvector g(1, 20);
  const std::size_t memory_before = array_memory::instance().bytes_in_use();
  const double first_value = evaluate(x, g);
  const dvector first_gradient = g;
  const std::size_t allocations_after_first = heap_allocations();

  for (int k = 0; k < 50; ++k) {
    EXPECT_EQ(evaluate(x, g), first_value);
    EXPECT_EQ(array_memory::instance().bytes_in_use(), memory_before);
  }
  EXPECT_EQ(heap_allocations(), allocations_after_first);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(g(i), first_gradient(i));
}

}  // namespace
