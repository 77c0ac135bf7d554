#include "tools/study/study_kind.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<study_kind, const char*>, 5> names = {
    {{study_kind::jitter, "jitter"},
     {study_kind::retro, "retro"},
     {study_kind::simulate, "simulate"},
     {study_kind::chains, "chains"},
     {study_kind::profile, "profile"}}};

}  // namespace

const char* kind_name(study_kind kind) {
  for (const auto& [k, name] : names) {
    if (k == kind) return name;
  }
  return "";
}

std::optional<study_kind> kind_from_name(const std::string& name) {
  for (const auto& [kind, text] : names) {
    if (name == text) return kind;
  }
  return std::nullopt;
}
