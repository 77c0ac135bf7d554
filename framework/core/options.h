#pragma once

// Command-line lookup. Options are not parsed centrally: each stage asks the stored command
// line for the tags it cares about, whenever it needs them.

// Index of the first element of argv, from index 0 on, that equals tag byte for byte;
// -1 when there is none.
int find_option(int argc, char** argv, const char* tag);

// As find_option; count receives the number of consecutive arguments right after the match
// that do not begin with '-' (meaningful only when the result is not -1).
int find_option_with_count(int argc, char** argv, const char* tag, int& count);

// Looks tag up in the command line stored by ad_comm. Absent: -1. Present without an
// argument: prints message and a line feed through print_hook and returns -1. Otherwise
// stores the leading integer of the next argument in value and returns the tag's index.
int read_positive_option(const char* tag, const char* message, int& value);

// Whether tag is on the command line stored by ad_comm.
bool option_present(const char* tag);

// The argument after tag on the stored command line, or null when tag is absent or is not
// followed by an argument (an argument never begins with '-').
const char* option_argument(const char* tag);
