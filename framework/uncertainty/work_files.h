#pragma once

#include <string>

// Names of the files the uncertainty stages leave, and what happens when one of them cannot
// be created or read. A file written short is taken back and reported by its stream.

// The base name of the work files of a run without "-wd"; shoal-report looks for it too.
inline constexpr const char* shared_work_file_stem = "kelvane";

// A work file shared by the stages (and by later runs): the fixed base name "kelvane" in the
// current directory, or the program's base name in the working directory when "-wd" was
// given, so that runs in different working directories never share one.
std::string work_file_name(const char* extension);

// A report: the program's base name (with the working directory in front when given).
std::string report_file_name(const char* extension);

// A file that could not be created (error: the errno value of the open): the message names
// it and the reason, and an older file of that name is removed so that no reader mistakes it
// for this run's result.
void report_create_failure(const std::string& name, int error);

// A file a stage cannot do without: the message names it (and, for an open, the reason given
// by the errno value) and the run ends with exit code 1.
[[noreturn]] void fail_to_open(const std::string& name, int error);
[[noreturn]] void fail_to_read(const std::string& name);
