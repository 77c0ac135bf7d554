#include "framework/core/usage.h"

#include <iostream>

#include "base/hooks.h"
#include "framework/core/option_table.h"

namespace {

void print_rows(const std::vector<option_entry>& rows) {
  for (const option_entry& row : rows) print_formatted(" %-16s%s\n", row.field, row.description);
}

}  // namespace

void print_usage(const adstring& name) {
  print_formatted(" Zorvik version 5.0.1\n");
  print_formatted(" USAGE--%s options\n", name.c_str());
  print_formatted(" where an option consists of -option_tag followed by arguments if necessary\n");
  print_rows(usage_options());
}

void print_all_options(const adstring& name) {
  print_usage(name);
  print_formatted("\n further options\n");
  print_rows(further_options());
}

void warn_of_unknown_options(int argc, char** argv) {
  for (const std::string& option : unknown_options(argc, argv)) {
    std::cerr << "Unknown option " << option << " -- ignored (--help-all lists every option)\n";
  }
}
