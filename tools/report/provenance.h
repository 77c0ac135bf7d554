#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// What the report was made from: each input file with its size and SHA-256, so that a
// reader can tell whether a page still belongs to the files beside it.
struct input_file_record {
  std::string file;
  std::uintmax_t bytes = 0;
  std::string sha256;
};

// Reads the whole file; one that cannot be read is an input_error.
input_file_record record_input_file(const std::filesystem::path& file);

// The record as a summary lists it: file, bytes and sha256.
nlohmann::ordered_json input_file_entry(const input_file_record& record);

// Now in UTC, as "2024-05-01T12:00:00Z": when a summary was made.
std::string utc_timestamp();
