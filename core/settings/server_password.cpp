/*
 * Keeps one password on disk as a sealed line and reads it back. KeepPassword seals it under the
 * user's key, fills a temporary file beside the target and renames that into place;
 * ReadKeptPassword takes the target's first line and opens it with the key already there. Failures
 * that either one detects come back as text, so a caller must look at the error before using the
 * result.
 */
#include "core/settings/server_password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/settings/password_protection.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// A kept password is one short line; a larger file is not one.
constexpr size_t MaxFileBytes = 4096;

std::string Why() { return std::strerror(errno); }

}  // namespace

KeptPassword ReadKeptPassword(const std::string& path, const std::string& keyPath) {
  KeptPassword kept;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) kept.error = "cannot read " + path + ": " + Why();
    return kept;
  }
  std::string text;
  char buffer[1024];
  ssize_t n = 0;
  // The size is tested before each read, so at most 4096 + 1024 bytes are gathered: enough for the
  // check below to tell an oversized file.
  while (text.size() <= MaxFileBytes && ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  }
  // Saved at once, because close may overwrite errno.
  const int readError = n < 0 ? errno : 0;
  ::close(fd);
  if (readError != 0) {
    kept.error = "cannot read " + path + ": " + std::strerror(readError);
    return kept;
  }
  const std::string line = text.substr(0, text.find_first_of("\r\n"));
  if (text.size() > MaxFileBytes || !IsSealedPassword(line)) {
    kept.error = path + " holds no sealed password; set the password again on the console, or delete the file";
    return kept;
  }
  const std::optional<PasswordKey> key = LoadPasswordKey(keyPath);
  std::optional<std::string> password;
  if (key) password = OpenSealedPassword(*key, line);
  // Empty both without a key and when the line does not open. A sealed empty password does open,
  // and so counts as present.
  if (!password) {
    kept.error = "the password kept in " + path + " does not open with the key " +
                 (keyPath.empty() ? std::string("(none: no config folder)") : keyPath) +
                 " (another user's key, a lost key or a damaged file); set the password again on the console, "
                 "or delete the file";
    return kept;
  }
  kept.present = true;
  kept.password = std::move(*password);
  return kept;
}

std::string KeepPassword(const std::string& path, const std::string& keyPath, std::string_view password) {
  std::string line;
  try {
    line = SealPassword(LoadOrCreatePasswordKey(keyPath), password) + "\r\n";
  } catch (const GameError& e) {
    return "cannot seal the password: " + Utf8FromCp1251(e.what());
  }
  // mkstemp makes the file with mode 0600 before a byte is in it.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return "cannot write " + path + ": " + Why();
  size_t done = 0;
  bool written = ::fchmod(fd, 0600) == 0;
  // write may take only part of the line; done marks where the next call goes on.
  while (written && done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  written = written && ::fsync(fd) == 0;
  const std::string why = written ? std::string() : Why();
  ::close(fd);
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    // After a complete write errno is rename's; otherwise the reason was saved before close. It is
    // read before unlink can change it.
    const std::string reason = written ? Why() : why;
    ::unlink(temp.c_str());
    return "cannot write " + path + ": " + reason;
  }
  return {};
}

}  // namespace quorvex
