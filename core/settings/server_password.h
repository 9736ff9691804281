// The dedicated server's password, kept across restarts of the process (a
// service manager's restart after a failure included): the console's
// `password` writes it into a file of its own, which the server reads when
// it starts. The file holds one line, the password sealed as setup.dat seals
// the lobby's (password_protection.h: the key is the user's own), and only
// the server's user may read or write it. A file that keeps an empty password
// keeps "no password": whatever the file keeps wins over setup.dat's line.
#pragma once

#include <string>
#include <string_view>

namespace quorvex {

struct KeptPassword {
  bool present = false;  // the file exists and opened
  std::string password;  // Windows-1251, as the wire carries it
  std::string error;     // why a file that exists could not be used (UTF-8)
};

// Reads the password kept in path with the key in keyPath. Never creates
// anything. A missing file is not present and no error.
KeptPassword ReadKeptPassword(const std::string& path, const std::string& keyPath);

// Seals password and puts it into path: a new private file written whole,
// then moved over the old one, so a crash leaves the old password or the new
// one. The key is made when there is none. Empty on success, else why it
// failed (UTF-8); the file then stays as it was.
std::string KeepPassword(const std::string& path, const std::string& keyPath, std::string_view password);

}  // namespace quorvex
