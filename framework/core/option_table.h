#pragma once

#include <string>
#include <vector>

// Every option the program reads, in one table: the usage text, the full option list and the
// check for unknown options all come from it, so that an option a stage reads cannot be
// missing from what the program says it knows.

enum class option_argument { none, required, optional };

struct option_entry {
  const char* tag;
  option_argument argument;
  // As the option list prints it: the tag and its argument's placeholder.
  const char* field;
  const char* description;
};

// The rows of the usage text ("-?", "-help"), in their order and spelling.
const std::vector<option_entry>& usage_options();
// The options beyond the usage text, for the full list ("--help-all").
const std::vector<option_entry>& further_options();

// The tag when the argument is one of the program's options, else null.
const option_entry* find_known_option(const char* argument);

// The arguments after argv[0] that begin with '-' and are no option of the program. A
// negative number right after an option that takes an argument is not counted: it is the
// argument its user meant, which the option's own handling refuses or ignores.
std::vector<std::string> unknown_options(int argc, char** argv);
