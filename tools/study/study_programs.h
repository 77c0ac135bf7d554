#pragma once

#include <filesystem>

// The programs a study runs. Each is looked for next to shoal-study's own executable first
// (as installed), then where the build put it.
struct study_programs {
  std::filesystem::path study;
  std::filesystem::path shoal;
  std::filesystem::path report;
  std::filesystem::path simulate;
};

// A program found nowhere is a study_error naming the places looked at.
study_programs locate_study_programs();
