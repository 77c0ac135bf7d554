#include "framework/core/base_name.h"

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

adstring after_last_separator(const adstring& name) {
  for (int k = name.length(); k >= 1; --k) {
    if (is_separator(name(k))) return name(k + 1, name.length());
  }
  return name;
}

}  // namespace

adstring strip_directory(const adstring& path) {
  for (int k = path.length() - 1; k >= 1; --k) {
    if (is_separator(path(k)) || path(k) == ':') return path(k + 1, path.length());
  }
  return path;
}

adstring usage_name(const adstring& name) {
  const adstring base = after_last_separator(name);
  for (int k = 1; k <= base.length(); ++k) {
    if (base(k) == '.') return base(1, k - 1);
  }
  return base;
}

adstring finish_base_name(const adstring& name) {
  const adstring base = after_last_separator(name);
  for (int k = 1; k < base.length(); ++k) {
    if (base(k) == '.') return base(1, k - 1);
  }
  return base;
}
