// shoal-study's reader of DIR/KIND/plan.json: any bytes are refused with a study_error or
// read as a plan that writes back to a record read as the same plan.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tools/study/study_files.h"
#include "tools/study/study_plan.h"

namespace {

constexpr const char* reader = "study plan";

std::string record_text(const study_plan& plan) {
  return plan_record(plan).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  study_plan plan;
  try {
    plan = parse_plan(text, "plan.json");
  } catch (const study_error&) {
    return 0;
  }
  expect_promise(plan.tasks >= 1 && plan.jobs >= 0 && plan.data_sha256.size() == 64, reader,
                 "an accepted plan has no tasks or no checksum");
  expect_promise(plan.options.fits >= 1 && plan.options.peels >= 1 && plan.options.chains >= 1 &&
                     plan.options.save <= plan.options.draws &&
                     plan.options.burn_in < plan.options.draws && plan.options.spread > 0,
                 reader, "an accepted plan has options out of range");
  const std::string written = record_text(plan);
  study_plan again;
  try {
    again = parse_plan(written, "plan.json");
  } catch (const study_error& error) {
    broken_promise(reader, std::string("its own record is refused: ") + error.what());
  }
  expect_promise(record_text(again) == written, reader, "the plan does not read back the same");
  return 0;
}
