#include "tools/report/temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/report/input_error.h"

void check_temporary_directory() {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (!error) return;
  // The variables the library looks at, in its order.
  for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      throw input_error(value, std::string("is not a directory (the temporary directory, from ") +
                                   variable + "), so the model has no place for its scratch files");
    }
  }
  throw input_error("/tmp", "is not a directory, so the model has no place for its scratch files");
}
