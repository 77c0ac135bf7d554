#include "tools/report/provenance.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include "tools/report/input_error.h"
#include "tools/report/sha256.h"

input_file_record record_input_file(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw input_error(file, "cannot be opened for reading");
  sha256 digest;
  input_file_record record{file.string(), 0, ""};
  char buffer[1 << 16];
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
    digest.update(reinterpret_cast<const unsigned char*>(buffer),
                  static_cast<std::size_t>(stream.gcount()));
    record.bytes += static_cast<std::uintmax_t>(stream.gcount());
  }
  if (stream.bad()) throw input_error(file, "could not be read to its end");
  record.sha256 = digest.hex_digest();
  return record;
}

nlohmann::ordered_json input_file_entry(const input_file_record& record) {
  return {{"file", record.file}, {"bytes", record.bytes}, {"sha256", record.sha256}};
}

std::string utc_timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}
