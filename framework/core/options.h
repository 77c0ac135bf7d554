#pragma once

// Lookups on the command line of the installed run (run_context.h), for the stages that read
// their options when they need them.

// Absent: -1. Present without an argument: prints message and a line feed through print_hook
// and returns -1. Otherwise stores the leading integer of the next argument in value and
// returns the tag's index.
int read_positive_option(const char* tag, const char* message, int& value);

// Whether tag is on the command line.
bool option_present(const char* tag);

// The argument after tag, or null when tag is absent or is not followed by an argument (an
// argument never begins with '-').
const char* option_argument(const char* tag);
