#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>

#include "base/hooks.h"
#include "framework/core/run_context.h"

namespace {

// Accepts every character, so that messages are still formatted in full.
class discarding_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

void throw_refusal(int code) {
  throw reader_refused{code};
}

std::string make_scratch_directory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/shoal_fuzz_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("cannot create the scratch directory of the fuzz target");
    std::abort();
  }
  return pattern;
}

// Removed with everything in it when the process ends normally.
struct owned_directory {
  std::string path;
  ~owned_directory() { std::filesystem::remove_all(path); }
};

const std::string& scratch_directory() {
  static const owned_directory directory{make_scratch_directory()};
  return directory.path;
}

}  // namespace

// The readers keep what they read in the run context; the whole fuzzing process is one run.
void install_fuzz_hooks() {
  static const run_context context;
  static discarding_buffer discarded;
  std::cerr.rdbuf(&discarded);
  std::cout.rdbuf(&discarded);
  print_hook = nullptr;
  exit_hook = throw_refusal;
}

std::string scratch_path(const std::string& name) {
  return scratch_directory() + "/" + name;
}

void write_input_file(const std::string& path, const uint8_t* data, size_t size) {
  // A file truncated and written again is flushed to the disk at close by some file systems;
  // a new file is not.
  std::remove(path.c_str());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

void broken_promise(const char* reader, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", reader, what.c_str());
  std::abort();
}

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t block[4096];
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.insert(bytes.end(), block, block + count);
  }
  std::fclose(file);
  return bytes;
}
