#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/study/study_kind.h"
#include "tools/study/study_options.h"
#include "tools/study/study_programs.h"

// DIR/KIND/plan.json: what a study's tasks were made from, so that a study is only ever
// continued from the same data, with the same options and the same programs.
struct study_plan {
  study_kind kind = study_kind::jitter;
  kind_options options;
  int tasks = 0;
  // The SHA-256 of the data file's content when the study was planned.
  std::string data_sha256;
  // Each program as {"path", "sha256"}, by name (shoal, shoal_report, shoal_simulate,
  // shoal_study): the task commands name the paths, and the checksums tell a rebuilt
  // program from the one that ran the earlier tasks.
  nlohmann::ordered_json programs;
  // The --jobs of the last start that gave it; 0: none given.
  int jobs = 0;
};

nlohmann::ordered_json plan_record(const study_plan& plan);

// The plan in the file's text; a study_error naming the file and what is wrong or missing.
// A plan of another kind of study than expected is refused too.
study_plan parse_plan(const std::string& text, const std::filesystem::path& file);

// The SHA-256 of the file's content; a study_error when it cannot be read.
std::string file_sha256(const std::filesystem::path& file);

// The programs as a plan records them.
nlohmann::ordered_json program_identities(const study_programs& programs);

// A study_error when the programs are not those the plan was made with: a build that
// differs from the one that ran the earlier tasks, or an install that moved.
void check_same_programs(const study_plan& plan, const study_programs& programs,
                         const std::filesystem::path& plan_file);
