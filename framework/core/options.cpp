#include "framework/core/options.h"

#include <cstring>

#include "framework/core/ad_comm.h"
#include "base/hooks.h"
#include "base/number_text.h"

int find_option(int argc, char** argv, const char* tag) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], tag) == 0) return i;
  }
  return -1;
}

int find_option_with_count(int argc, char** argv, const char* tag, int& count) {
  const int index = find_option(argc, argv, tag);
  count = 0;
  if (index < 0) return index;
  for (int i = index + 1; i < argc && argv[i][0] != '-'; ++i) ++count;
  return index;
}

int read_positive_option(const char* tag, const char* message, int& value) {
  int count = 0;
  const int index = find_option_with_count(ad_comm::argc(), ad_comm::argv(), tag, count);
  if (index < 0) return -1;
  if (count == 0) {
    print_formatted("%s\n", message);
    return -1;
  }
  value = leading_int(ad_comm::argv()[index + 1]);
  return index;
}

bool option_present(const char* tag) {
  return find_option(ad_comm::argc(), ad_comm::argv(), tag) >= 0;
}

const char* option_argument(const char* tag) {
  int count = 0;
  const int index = find_option_with_count(ad_comm::argc(), ad_comm::argv(), tag, count);
  return index >= 0 && count > 0 ? ad_comm::argv()[index + 1] : nullptr;
}
