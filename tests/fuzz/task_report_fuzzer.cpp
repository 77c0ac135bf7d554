// shoal-study's reader of a task's shoal-report.json: any bytes are refused with a reason, or
// read as a report that the summaries of jitter, retro and simulate studies take, as the
// base fit and as a task, without an exception.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tools/study/jitter_study.h"
#include "tools/study/retro_study.h"
#include "tools/study/simulate_study.h"
#include "tools/study/task_report.h"

namespace {

constexpr const char* reader = "task report";

template <class Design>
void summarize_as(study_kind kind, const nlohmann::ordered_json& report) {
  const study_context context{study_layout("/nonexistent", kind), kind_options{}, study_programs{}};
  const Design design(context);
  task_result task{1, "/nonexistent/0001", {task_status::complete, 0}, report, ""};
  try {
    const nlohmann::ordered_json summary = design.summarize({task}, report);
    design.summary_lines(summary);
    summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception& error) {
    broken_promise(
        reader, std::string(kind_name(kind)) + " summary of an accepted report: " + error.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  parsed_report parsed;
  try {
    parsed = parse_task_report(text);
  } catch (const std::exception& error) {
    broken_promise(reader, std::string("an exception: ") + error.what());
  }
  if (!parsed.report) {
    expect_promise(!parsed.reason.empty(), reader, "a refused report without a reason");
    return 0;
  }
  summarize_as<jitter_study>(study_kind::jitter, *parsed.report);
  summarize_as<retro_study>(study_kind::retro, *parsed.report);
  summarize_as<simulate_study>(study_kind::simulate, *parsed.report);
  return 0;
}
