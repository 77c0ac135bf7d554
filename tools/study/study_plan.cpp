#include "tools/study/study_plan.h"

#include "tools/report/provenance.h"
#include "tools/study/study_files.h"

namespace {

constexpr int plan_schema = 2;

const char* const program_names[] = {"shoal", "shoal_report", "shoal_simulate", "shoal_study"};

std::filesystem::path program_path(const study_programs& programs, const std::string& name) {
  if (name == "shoal") return programs.shoal;
  if (name == "shoal_report") return programs.report;
  if (name == "shoal_simulate") return programs.simulate;
  return programs.study;
}

bool is_sha256(const nlohmann::ordered_json& value) {
  if (!value.is_string()) return false;
  const std::string text = value.get<std::string>();
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

nlohmann::ordered_json plan_record(const study_plan& plan) {
  return {{"schema", plan_schema},
          {"program", "shoal-study"},
          {"kind", kind_name(plan.kind)},
          {"options", options_record(plan.kind, plan.options)},
          {"data_sha256", plan.data_sha256},
          {"programs", plan.programs},
          {"jobs", plan.jobs},
          {"tasks", plan.tasks}};
}

study_plan parse_plan(const std::string& text, const std::filesystem::path& file) {
  const std::string name = file.string();
  nlohmann::ordered_json record;
  try {
    record = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    throw study_error(name + ": not valid JSON (" + error.what() + ")");
  }
  if (!record.is_object()) throw study_error(name + ": not a plan (no JSON object)");
  if (record.value("schema", nlohmann::ordered_json()) != plan_schema) {
    throw study_error(name +
                      ": planned by an earlier shoal-study, which recorded neither the "
                      "data's SHA-256 nor the programs: its tasks cannot be told apart "
                      "from this build's; use another --out, or remove that directory");
  }
  study_plan plan;
  const nlohmann::ordered_json kind_entry = record.value("kind", nlohmann::ordered_json());
  const std::optional<study_kind> kind =
      kind_from_name(kind_entry.is_string() ? kind_entry.get<std::string>() : std::string());
  if (!kind) throw study_error(name + ": no known kind of study");
  plan.kind = *kind;
  if (!record.contains("options")) throw study_error(name + ": the plan holds no options");
  try {
    plan.options = options_from_record(plan.kind, record["options"]);
  } catch (const study_error& error) {
    throw study_error(name + ": " + error.what());
  }
  if (!is_sha256(record.value("data_sha256", nlohmann::ordered_json()))) {
    throw study_error(name + ": the plan holds no SHA-256 of its data");
  }
  plan.data_sha256 = record["data_sha256"].get<std::string>();
  const nlohmann::ordered_json& programs = record.value("programs", nlohmann::ordered_json());
  for (const char* program : program_names) {
    const bool recorded = programs.is_object() && programs.contains(program) &&
                          programs[program].is_object() &&
                          programs[program].value("path", nlohmann::ordered_json()).is_string() &&
                          is_sha256(programs[program].value("sha256", nlohmann::ordered_json()));
    if (!recorded) throw study_error(name + ": the plan does not record the program " + program);
  }
  plan.programs = programs;
  const nlohmann::ordered_json& jobs = record.value("jobs", nlohmann::ordered_json());
  const nlohmann::ordered_json& tasks = record.value("tasks", nlohmann::ordered_json());
  if (!jobs.is_number_integer() || jobs.get<long long>() < 0 || jobs.get<long long>() > 1000000) {
    throw study_error(name + ": the plan's jobs is not a count");
  }
  if (!tasks.is_number_integer() || tasks.get<long long>() < 1 ||
      tasks.get<long long>() > 1000000) {
    throw study_error(name + ": the plan's tasks is not a count");
  }
  plan.jobs = jobs.get<int>();
  plan.tasks = tasks.get<int>();
  return plan;
}

std::string file_sha256(const std::filesystem::path& file) {
  return record_input_file(file).sha256;
}

nlohmann::ordered_json program_identities(const study_programs& programs) {
  nlohmann::ordered_json identities = nlohmann::ordered_json::object();
  for (const char* name : program_names) {
    const std::filesystem::path path = program_path(programs, name);
    identities[name] = {{"path", path.string()}, {"sha256", file_sha256(path)}};
  }
  return identities;
}

void check_same_programs(const study_plan& plan, const study_programs& programs,
                         const std::filesystem::path& plan_file) {
  const nlohmann::ordered_json now = program_identities(programs);
  for (const char* name : program_names) {
    const std::string planned_path = plan.programs[name]["path"].get<std::string>();
    const std::string path = now[name]["path"].get<std::string>();
    if (planned_path != path) {
      throw study_error(plan_file.string() + ": the study was planned with " + planned_path +
                        ", and its tasks run that program, but this shoal-study runs " + path +
                        " (was the install moved?): run the study with the programs it was "
                        "planned with, or start it anew in another --out");
    }
    if (plan.programs[name]["sha256"] != now[name]["sha256"]) {
      throw study_error(plan_file.string() + ": " + path +
                        " is not the build the study was planned with (its SHA-256 changed): "
                        "the earlier tasks' results would mix with this build's; start the "
                        "study anew in another --out");
    }
  }
}
