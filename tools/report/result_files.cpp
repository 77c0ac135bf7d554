#include "tools/report/result_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

// A name beside path that another writer picks only by a chance that creating it with
// O_EXCL catches.
std::string staging_name(const std::filesystem::path& path) {
  static std::mt19937_64 random{std::random_device{}()};
  static std::mutex random_lock;
  std::uint64_t random_part = 0;
  {
    const std::lock_guard<std::mutex> lock(random_lock);
    random_part = random();
  }
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.partial",
                static_cast<unsigned long long>(random_part));
  return path.string() + suffix;
}

// A new file beside path under a name of its own, holding the whole content.
std::filesystem::path write_staged(const result_file& file) {
  std::string name;
  int descriptor = -1;
  for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
    name = staging_name(file.path);
    descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) {
    throw result_write_error(file.path.string() + ": cannot be created (" + system_reason() + ")");
  }
  const char* data = file.content.data();
  std::size_t left = file.content.size();
  while (left > 0) {
    const ssize_t written = ::write(descriptor, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const std::string reason = written < 0 ? system_reason() : "nothing could be written";
      close(descriptor);
      unlink(name.c_str());
      throw result_write_error(file.path.string() + ": cannot be written (" + reason + ")");
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (close(descriptor) != 0) {
    const std::string reason = system_reason();
    unlink(name.c_str());
    throw result_write_error(file.path.string() + ": cannot be written (" + reason + ")");
  }
  return name;
}

void remove_all_of(const std::vector<std::filesystem::path>& paths) {
  std::error_code error;
  for (const std::filesystem::path& path : paths) std::filesystem::remove(path, error);
}

// The file a result replaces, kept under a second name until every result is in place, so
// that a failed rename can give it back.
struct replaced_file {
  std::filesystem::path target;
  std::filesystem::path kept;  // empty when there was no file
};

replaced_file keep_old(const std::filesystem::path& target, const std::filesystem::path& staged) {
  const std::filesystem::path kept = staged.string() + ".old";
  if (link(target.c_str(), kept.c_str()) == 0) return {target, kept};
  return {target, {}};
}

void give_back(const std::vector<replaced_file>& replaced) {
  std::error_code error;
  for (const replaced_file& file : replaced) {
    if (file.kept.empty()) {
      std::filesystem::remove(file.target, error);
    } else {
      std::filesystem::rename(file.kept, file.target, error);
    }
  }
}

}  // namespace

void write_result_files(const std::vector<result_file>& files) {
  std::vector<std::filesystem::path> staged;
  try {
    for (const result_file& file : files) staged.push_back(write_staged(file));
  } catch (const result_write_error&) {
    remove_all_of(staged);
    throw;
  }
  std::vector<replaced_file> replaced;
  for (std::size_t i = 0; i < files.size(); ++i) {
    replaced.push_back(keep_old(files[i].path, staged[i]));
    std::error_code error;
    std::filesystem::rename(staged[i], files[i].path, error);
    if (error) {
      replaced.pop_back();
      remove_all_of({std::filesystem::path(staged[i].string() + ".old")});
      give_back(replaced);
      remove_all_of(
          std::vector<std::filesystem::path>(staged.begin() + static_cast<long>(i), staged.end()));
      throw result_write_error(files[i].path.string() + ": cannot be written (" + error.message() +
                               ")");
    }
  }
  std::vector<std::filesystem::path> kept;
  for (const replaced_file& file : replaced) {
    if (!file.kept.empty()) kept.push_back(file.kept);
  }
  remove_all_of(kept);
}
