#include "tools/study/study_design.h"

#include "tools/study/chains_study.h"
#include "tools/study/jitter_study.h"
#include "tools/study/profile_study.h"
#include "tools/study/retro_study.h"
#include "tools/study/simulate_study.h"
#include "tools/study/study_files.h"
#include "tools/study/study_page.h"
#include "tools/study/task_report.h"

std::string study_design::page(const nlohmann::ordered_json& study) const {
  return render_study_page(study);
}

std::optional<std::string> study_design::foreign_report_reason(
    int /*id*/, const nlohmann::ordered_json& report,
    const nlohmann::ordered_json& base_report) const {
  return other_parameters_reason(report, base_report);
}

std::unique_ptr<study_design> make_study_design(const study_context& context) {
  switch (context.layout.kind()) {
    case study_kind::jitter:
      return std::make_unique<jitter_study>(context);
    case study_kind::retro:
      return std::make_unique<retro_study>(context);
    case study_kind::simulate:
      return std::make_unique<simulate_study>(context);
    case study_kind::chains:
      return std::make_unique<chains_study>(context);
    case study_kind::profile:
      return std::make_unique<profile_study>(context);
  }
  return nullptr;
}

double report_objective(const nlohmann::ordered_json& report) {
  return report.at("objective").at("f").get<double>();
}

double report_max_gradient(const nlohmann::ordered_json& report) {
  return report.at("convergence").at("max_gradient").get<double>();
}

bool report_converged(const nlohmann::ordered_json& report) {
  return report.at("convergence").at("verdict").get<std::string>() != "not-converged";
}

void copy_study_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    throw study_error(from.string() + ": cannot be copied to " + to.string() + " (" +
                      error.message() + ")");
  }
}
