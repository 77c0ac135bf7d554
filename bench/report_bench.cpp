// The report of the example run, with the default advice (six scenarios over ten years and
// the system yield curve) from the delta method, and with an MCMC section of 4 chains of 2000
// saved draws each, the advice from every draw: everything shoal-report does but writing the
// two files.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/report/report_builder.h"
#include "tools/report/report_page.h"

namespace {

void run_shoal(const std::filesystem::path& directory, const std::string& options) {
  const std::string command = "cd '" + directory.string() + "' && '" SHOAL_EXECUTABLE "' " +
                              options + " > console.txt 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("shoal failed: " + command);
}

// The example estimated once, then four chains of 20000 iterations saving every tenth,
// each started from a copy of the estimated run with its own seed.
class example_with_chains {
 public:
  example_with_chains() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "shoal-report-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    root_ = pattern;
    example_ = root_ / "example";
    const std::filesystem::path& example = example_;
    std::filesystem::create_directory(example);
    std::filesystem::copy_file(std::filesystem::path(SHOAL_SOURCE_DIR) / "examples" / "shoal.dat",
                               example / "shoal.dat");
    run_shoal(example, "");
    for (int seed = 1; seed <= 4; ++seed) {
      const std::filesystem::path chain = root_ / ("chain" + std::to_string(seed));
      std::filesystem::copy(example, chain, std::filesystem::copy_options::recursive);
      run_shoal(chain, "-mcmc 20000 -mcsave 10 -mcseed " + std::to_string(seed));
      chains_.push_back(chain);
    }
  }
  ~example_with_chains() {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  const std::vector<std::filesystem::path>& chains() const { return chains_; }
  const std::filesystem::path& example() const { return example_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path example_;
  std::vector<std::filesystem::path> chains_;
};

const example_with_chains& runs() {
  static const example_with_chains made;
  return made;
}

void BM_ReportOfExample(benchmark::State& state) {
  for (auto _ : state) {
    const nlohmann::ordered_json report =
        build_report({{runs().example()}, "shoal", std::nullopt, {}});
    if (report["projections"].size() != 6) state.SkipWithError("not the six default scenarios");
    benchmark::DoNotOptimize(report.dump(1));
    benchmark::DoNotOptimize(render_report_page(report));
  }
}
BENCHMARK(BM_ReportOfExample)->Unit(benchmark::kMillisecond);

void BM_ReportOfExampleWithFourChains(benchmark::State& state) {
  const example_with_chains& runs = ::runs();
  for (auto _ : state) {
    const nlohmann::ordered_json report = build_report({runs.chains(), "shoal", std::nullopt, {}});
    if (report["mcmc"]["draws_per_chain"] != 2000) state.SkipWithError("not 2000 draws per chain");
    benchmark::DoNotOptimize(report.dump(1));
    benchmark::DoNotOptimize(render_report_page(report));
  }
}
BENCHMARK(BM_ReportOfExampleWithFourChains)->Unit(benchmark::kMillisecond);

}  // namespace
