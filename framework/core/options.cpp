#include "framework/core/options.h"

#include "base/hooks.h"
#include "base/number_text.h"
#include "framework/core/run_context.h"

int read_positive_option(const char* tag, const char* message, int& value) {
  const command_line& command = current_command_line();
  int count = 0;
  const int index = command.find_with_count(tag, count);
  if (index < 0) return -1;
  if (count == 0) {
    print_formatted("%s\n", message);
    return -1;
  }
  value = leading_int(command[index + 1]);
  return index;
}

bool option_present(const char* tag) {
  return current_command_line().present(tag);
}

const char* option_argument(const char* tag) {
  return current_command_line().argument(tag);
}
