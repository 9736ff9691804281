// The server's ban list: addresses (or networks, ADDRESS/PREFIX) whose
// connections the server closes at once. It lives in a text file, one entry
// a line (# starts a comment), so that bans survive a restart.
//
// The file is the operator's as much as the server's: a ban or an unban
// reads the file again, changes only the lines it must (appends one, or
// takes out the lines of that entry) and moves the new text into place in
// one step, readable by the server's user only. Comments, blank lines, lines
// the server cannot read and lines added by hand while it ran all stay. A
// file that exists but cannot be read is never overwritten, and the server
// refuses to start on one: a list it cannot read would let every banned
// address in.
//
// Addresses are read exactly: IPv4 as four decimal numbers 0..255 without
// leading zeros (no "10.1", no octal "010.0.0.1"), IPv6 in its text forms
// (with "::" and a dotted IPv4 tail), no zone (%eth0), no host names. Both
// kinds are compared in one 128-bit space in which an IPv4 address a.b.c.d is
// the IPv6 address ::ffff:a.b.c.d, so ::ffff:a.b.c.d/(96+n) is the network
// a.b.c.d/n, and an IPv6 network that spans that range (::/0, ::/1) holds the
// IPv4 addresses in it as well.
#pragma once

#include <QHostAddress>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// An entry in the 128-bit space: the network's first address and the number
// of leading bits that must match (128: one address).
struct BanNetwork {
  std::array<uint8_t, 16> bytes{};
  int prefix = 128;

  bool operator==(const BanNetwork&) const = default;
};

// The network that text names (surrounding blanks ignored), or nullopt when
// it is no address or ADDRESS/PREFIX as above. The prefix is decimal without
// leading zeros, at most 32 after an IPv4 address and 128 after an IPv6 one;
// bits beyond it are cleared (10.1.2.3/8 is 10.0.0.0/8).
std::optional<BanNetwork> ParseBanNetwork(std::string_view text);

// The one text of a network: IPv4 (with "/n" unless it is one address) for
// anything inside ::ffff:0:0/96, else the shortest IPv6 form (lower case,
// the longest run of zero groups as "::").
std::string BanEntryText(const BanNetwork& network);

// ParseBanNetwork then BanEntryText: "010.0.0.1" -> nullopt,
// "::ffff:10.0.0.7" -> "10.0.0.7", "2001:DB8::5/32" -> "2001:db8::/32".
std::optional<std::string> CanonicalBanEntry(std::string_view text);

// Whether address (IPv4 or IPv6; a zone is ignored) is inside network.
bool InBanNetwork(const BanNetwork& network, const QHostAddress& address);

// A peer's address as the server shows it: IPv4 peers of a dual-stack server
// arrive as ::ffff:a.b.c.d and are taken as a.b.c.d.
QHostAddress PlainAddress(const QHostAddress& address);

class BanList {
 public:
  // path empty: the list lives in memory only.
  explicit BanList(std::string path = {});

  // Reads the file (a missing one is an empty list). Returns the numbers of
  // the lines that hold no valid entry; they are left in the file and do not
  // ban anything. False in `ok` when the file exists but cannot be read (or
  // is too large to be a ban list); the entries then stay as they were.
  std::vector<int> Load(bool* ok = nullptr);

  bool Banned(const QHostAddress& address) const;

  // Unreadable: the file exists but cannot be read; nothing was written.
  enum class Change { Done, Unchanged, Invalid, Unreadable, WriteFailed };
  // Adds or removes an entry (compared in canonical form) in the file as it
  // is now, and takes the file's entries as the list: lines added by hand
  // meanwhile count from then on.
  Change Add(std::string_view text);
  Change Remove(std::string_view text);

  // Canonical, in the order of the file.
  const std::vector<std::string>& Entries() const { return entries_; }
  const std::string& Path() const { return path_; }

 private:
  // The file's bytes: nullopt when it exists and cannot be read, empty when
  // it is missing.
  std::optional<std::string> ReadFile() const;
  // Takes the entries of the file's text; returns the numbers of its bad lines.
  std::vector<int> TakeEntries(const std::string& text);
  bool WriteFile(const std::string& text) const;
  Change Edit(std::string_view text, bool add);

  std::string path_;
  std::vector<std::string> entries_;
  std::vector<BanNetwork> networks_;  // entries_ parsed, in the same order
};

}  // namespace quorvex
