#include "tools/report/provenance.h"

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
