/*
 * Implements the checked element access and the text operators of the 1-based string and list
 * types. Each access checks its index first and then subtracts 1 to reach the underlying storage.
 * A bad index is reported with the type's name and the valid range, and control does not return to
 * the caller.
 */
#include "base/adstring.h"

#include <cstdlib>
#include <iostream>

#include "base/hooks.h"

namespace {

[[noreturn]] void index_error(const char* type, int i, int size) {
  std::cerr << "Error in " << type << ": index " << i << " is outside 1.." << size << '\n';
  fatal_exit(1);
}

}  // namespace

void adstring::check_index(int i) const {
  if (i < 1 || i > size()) index_error("adstring", i, size());
}

char& adstring::operator()(int i) {
  check_index(i);
  return text_[static_cast<size_t>(i - 1)];
}

char adstring::operator()(int i) const {
  check_index(i);
  return text_[static_cast<size_t>(i - 1)];
}

adstring adstring::operator()(int first, int last) const {
  // Tested before the bounds, so an empty range such as (1, 0) is accepted even on an empty
  // string. Otherwise (2, 4) on "model" takes 3 characters from offset 1, giving "ode".
  if (last < first) return adstring();
  check_index(first);
  check_index(last);
  return text_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

adstring operator+(const adstring& a, const adstring& b) {
  return a.str() + b.str();
}
adstring operator+(const adstring& a, const char* b) {
  return a.str() + b;
}
adstring operator+(const char* a, const adstring& b) {
  return a + b.str();
}
adstring operator+(const adstring& a, char b) {
  return a.str() + b;
}

adstring str(int value) {
  return std::to_string(value);
}

std::ostream& operator<<(std::ostream& os, const adstring& s) {
  return os << s.str();
}

void adstring_array::check_index(int i) const {
  if (i < 1 || i > size()) index_error("adstring_array", i, size());
}

adstring& adstring_array::operator()(int i) {
  check_index(i);
  return items_[static_cast<size_t>(i - 1)];
}

const adstring& adstring_array::operator()(int i) const {
  check_index(i);
  return items_[static_cast<size_t>(i - 1)];
}
