// The server's ban list: addresses (or networks, ADDRESS/PREFIX) whose
// connections the server closes at once. It lives in a text file, one entry
// a line (# starts a comment), so that bans survive a restart; the console's
// ban and unban rewrite it whole (a new file moved into place, readable by
// the server's user only).
#pragma once

#include <QHostAddress>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// An entry in its one canonical form ("10.0.0.7", "2001:db8::1",
// "10.0.0.0/8"), or nullopt when text is no IPv4 or IPv6 address (with an
// optional prefix length within the address's size). An IPv4 address written
// the IPv6 way (::ffff:10.0.0.7) is the IPv4 one.
std::optional<std::string> CanonicalBanEntry(std::string_view text);

// A peer's address as the ban list compares it: IPv4 peers of a dual-stack
// server arrive as ::ffff:a.b.c.d and are taken as a.b.c.d.
QHostAddress PlainAddress(const QHostAddress& address);

class BanList {
 public:
  // path empty: the list lives in memory only.
  explicit BanList(std::string path = {});

  // Reads the file (a missing one is an empty list). Returns the numbers of
  // the lines that hold no valid entry; they are dropped. False in `ok` when
  // the file exists but cannot be read.
  std::vector<int> Load(bool* ok = nullptr);

  bool Banned(const QHostAddress& address) const;

  enum class Change { Done, Unchanged, Invalid, WriteFailed };
  // Adds or removes an entry (compared in canonical form) and saves the file.
  Change Add(std::string_view text);
  Change Remove(std::string_view text);

  const std::vector<std::string>& Entries() const { return entries_; }
  const std::string& Path() const { return path_; }

 private:
  bool Save() const;

  std::string path_;
  std::vector<std::string> entries_;  // canonical, in the order they were added
};

}  // namespace quorvex
