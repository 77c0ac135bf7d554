#pragma once

#include <optional>
#include <string>

enum class study_kind { jitter, retro, simulate, chains, profile };

// The kind's name on the command line, in directory names and in study.json.
const char* kind_name(study_kind kind);
std::optional<study_kind> kind_from_name(const std::string& name);
