#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What every fuzz target shares: a reader's fatal end becomes an exception the target
// catches, and inputs reach the readers as files in one scratch directory of the process.

// Thrown where a reader would end the process.
struct reader_refused {
  int exit_code;
};

// Routes fatal ends into reader_refused and discards what the readers print, so that
// neither the process nor the console pays for refused inputs. Call once per process.
void install_fuzz_hooks();

// The path of name in the process's scratch directory, which goes with the process.
std::string scratch_path(const std::string& name);

// Writes the bytes to the file at path, replacing it.
void write_input_file(const std::string& path, const uint8_t* data, size_t size);

// The bytes of the file at path; none if it cannot be read.
std::vector<uint8_t> file_bytes(const std::string& path);

// Reports a broken promise of a reader and ends the run as a crash, so that libFuzzer keeps
// the input.
[[noreturn]] void broken_promise(const char* reader, const std::string& what);

// Calls broken_promise unless holds.
inline void expect_promise(bool holds, const char* reader, const std::string& what) {
  if (!holds) broken_promise(reader, what);
}
