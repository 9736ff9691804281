// The server's ban list: how entries are read and written, which peers they
// refuse, and how the file is kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/ban_list.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

std::string Contents(const test::TempGameDir& dir, const std::string& name) {
  QFile file(QString::fromStdString(dir.PathOf(name)));
  if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
  return file.readAll().toStdString();
}

bool Matches(const std::string& entry, const std::string& peer) {
  const std::optional<BanNetwork> network = ParseBanNetwork(entry);
  EXPECT_TRUE(network.has_value()) << entry;
  return network && InBanNetwork(*network, QHostAddress(QString::fromStdString(peer)));
}

TEST(BanList, EntriesTakeOneCanonicalForm) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"10.0.0.7", "10.0.0.7"},
      {" 10.0.0.7 ", "10.0.0.7"},
      {"::ffff:10.0.0.7", "10.0.0.7"},
      {"2001:DB8::1", "2001:db8::1"},
      {"10.1.2.3/8", "10.0.0.0/8"},
      {"10.0.0.7/32", "10.0.0.7"},
      {"2001:db8::5/32", "2001:db8::/32"},
      {"0.0.0.0/0", "0.0.0.0/0"},
      {"", std::nullopt},
      {"host.example", std::nullopt},
      {"10.0.0", std::nullopt},
      {"10.0.0.256", std::nullopt},
      {"10.0.0.0/33", std::nullopt},
      {"10.0.0.0/-1", std::nullopt},
      {"10.0.0.0/", std::nullopt},
      {"10.0.0.0/8x", std::nullopt},
      {"2001:db8::/129", std::nullopt},
      {"fe80::1%eth0", std::nullopt},
      {"1.2.3.4 5.6.7.8", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CanonicalBanEntry(text), expected) << text;
}

// IPv6 networks stay IPv6 whatever their size; only what lies inside
// ::ffff:0:0/96 is IPv4, at any prefix from 96 on.
TEST(BanList, EveryAddressFormReadsExactly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      // IPv6 networks of every size.
      {"::/0", "::/0"},
      {"::/1", "::/1"},
      {"::/33", "::/33"},
      {"::/128", "::"},
      {"::", "::"},
      {"::1", "::1"},
      {"::1/127", "::/127"},
      {"8000::/1", "8000::/1"},
      {"2001:db8::1/64", "2001:db8::/64"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},  // the first of two equal runs
      {"2001:0db8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // one zero group stays "0"
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
      {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
      {"FE80::ABCD", "fe80::abcd"},
      // The IPv4 part of the space, in either form.
      {"::ffff:0:0/96", "0.0.0.0/0"},
      {"::ffff:10.0.0.0/104", "10.0.0.0/8"},
      {"::ffff:a00:7", "10.0.0.7"},
      {"::ffff:10.0.0.7/128", "10.0.0.7"},
      {"0:0:0:0:0:ffff:192.0.2.1", "192.0.2.1"},
      {"::ffff:0:0/95", "::fffe:0:0/95"},  // wider than IPv4: stays IPv6
      {"::10.0.0.7", "::a00:7"},            // not the IPv4 part
      {"64:ff9b::192.0.2.1", "64:ff9b::c000:201"},
      // Prefixes: decimal, no leading zeros, within the address's size.
      {"10.0.0.0/0", "0.0.0.0/0"},
      {"10.0.0.0/08", std::nullopt},
      {"10.0.0.0/+8", std::nullopt},
      {"10.0.0.0/ 8", std::nullopt},
      {"::/0128", std::nullopt},
      {"::/1000", std::nullopt},
      {"10.0.0.0/8/8", std::nullopt},
      // IPv4: four decimal numbers, no leading zeros, no short forms.
      {"010.0.0.1", std::nullopt},
      {"10.0.0.01", std::nullopt},
      {"00.0.0.0", std::nullopt},
      {"0x0a.0.0.1", std::nullopt},
      {"10.1", std::nullopt},
      {"167772161", std::nullopt},
      {"10.0.0.1.", std::nullopt},
      {".10.0.0.1", std::nullopt},
      {"10..0.1", std::nullopt},
      {"1000.0.0.1", std::nullopt},
      {"+1.0.0.1", std::nullopt},
      // IPv6 that is not one.
      {":::", std::nullopt},
      {"1::2::3", std::nullopt},
      {":1::2", std::nullopt},
      {"1::2:", std::nullopt},
      {"1:2:3:4:5:6:7:8:9", std::nullopt},
      {"1:2:3:4:5:6:7", std::nullopt},
      {"1:2:3:4::5:6:7:8", std::nullopt},  // "::" stands for no group at all
      {"12345::", std::nullopt},
      {"g::1", std::nullopt},
      {"::ffff:010.0.0.1", std::nullopt},
      {"::ffff:10.0.0.1:0", std::nullopt},  // the dotted part only at the end
      {"::10.0.0.1::", std::nullopt},
      {"[::1]", std::nullopt},
      {"::1%1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CanonicalBanEntry(text), expected) << text;
}

TEST(BanList, NetworksHoldTheirAddressesAndNoOthers) {
  struct Case {
    std::string entry;
    std::string peer;
    bool banned;
  };
  const std::vector<Case> cases = {
      // ::/0 is the whole space: IPv6 peers and IPv4 ones.
      {"::/0", "::1", true},
      {"::/0", "2001:db8::7", true},
      {"::/0", "192.0.2.1", true},
      {"::/0", "::ffff:192.0.2.1", true},
      // ::/1 holds the lower half, the IPv4 part with it, and not 8000::.
      {"::/1", "::1", true},
      {"::/1", "192.0.2.1", true},
      {"::/1", "8000::1", false},
      {"::/1", "fe80::1", false},
      {"::1", "::1", true},
      {"::1", "127.0.0.1", false},
      {"::/33", "::1", true},
      {"::/33", "0:0:8000::", false},
      // The IPv4 part, in the IPv6 form or the IPv4 one, against peers in
      // either form.
      {"::ffff:0:0/96", "192.0.2.1", true},
      {"::ffff:0:0/96", "::1", false},
      {"0.0.0.0/0", "203.0.113.200", true},
      {"0.0.0.0/0", "::1", false},
      {"0.0.0.0/0", "2001:db8::1", false},
      {"::ffff:10.0.0.0/104", "10.200.3.4", true},
      {"::ffff:10.0.0.0/104", "11.0.0.1", false},
      {"10.0.0.0/8", "::ffff:10.9.9.9", true},
      {"10.0.0.0/8", "::a09:909", false},  // an IPv4-compatible address is IPv6
      // Prefixes that end inside a byte.
      {"192.0.2.128/25", "192.0.2.200", true},
      {"192.0.2.128/25", "192.0.2.127", false},
      {"2001:db8::/33", "2001:db8:7fff::1", true},
      {"2001:db8::/33", "2001:db8:8000::1", false},
      // A zone on the peer does not hide it.
      {"fe80::/10", "fe80::1%1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.entry, c.peer), c.banned) << c.entry << " " << c.peer;
}

TEST(BanList, RefusesAddressesAndNetworksAndSurvivesARestart) {
  test::TempGameDir dir;
  const std::string path = dir.PathOf("bans.txt");
  dir.Write("bans.txt", "# old bans\n192.0.2.9\nnot an address\n198.51.100.0/24  # a whole network\n\n::1\n");
  BanList bans(path);
  EXPECT_EQ(bans.Load(), std::vector<int>{3});
  const std::vector<std::pair<std::string, bool>> peers = {
      {"192.0.2.9", true},       {"::ffff:192.0.2.9", true}, {"192.0.2.10", false}, {"198.51.100.77", true},
      {"198.51.101.1", false},   {"::1", true},              {"127.0.0.1", false},
  };
  for (const auto& [peer, banned] : peers) EXPECT_EQ(bans.Banned(QHostAddress(QString::fromStdString(peer))), banned) << peer;

  EXPECT_EQ(bans.Add("203.0.113.5"), BanList::Change::Done);
  EXPECT_EQ(bans.Add("::ffff:203.0.113.5"), BanList::Change::Unchanged);
  EXPECT_EQ(bans.Add("nowhere"), BanList::Change::Invalid);
  EXPECT_EQ(bans.Remove("192.0.2.9"), BanList::Change::Done);
  EXPECT_EQ(bans.Remove("192.0.2.9"), BanList::Change::Unchanged);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  BanList again(path);
  EXPECT_EQ(again.Load(), std::vector<int>{2});  // "not an address" stays where it was
  EXPECT_EQ(again.Entries(), (std::vector<std::string>{"198.51.100.0/24", "::1", "203.0.113.5"}));

  // A list that cannot be written changes nothing.
  BanList unwritable(dir.PathOf("no/such/folder/bans.txt"));
  EXPECT_EQ(unwritable.Add("203.0.113.6"), BanList::Change::WriteFailed);
  EXPECT_TRUE(unwritable.Entries().empty());
}

// A ban or an unban edits the file as it is now: comments, lines it cannot
// read and lines added by hand since the server read it all stay, in their
// own spelling and line ends.
TEST(BanList, ChangesKeepWhatTheOperatorWrote) {
  test::TempGameDir dir;
  const std::string path = dir.PathOf("bans.txt");
  dir.Write("bans.txt", "# griefers, 2026-12\r\n192.0.2.9 # Bob's alt\r\n\r\n10.1.2.3/8\r\n");
  BanList bans(path);
  ASSERT_TRUE(bans.Load().empty());

  // Meanwhile the operator adds two lines by hand (the last without its end).
  dir.Write("bans.txt", "# griefers, 2026-12\r\n192.0.2.9 # Bob's alt\r\n\r\n10.1.2.3/8\r\n# by hand\r\n2001:DB8::/48");
  EXPECT_EQ(bans.Add("198.51.100.1"), BanList::Change::Done);
  EXPECT_EQ(Contents(dir, "bans.txt"),
            "# griefers, 2026-12\r\n192.0.2.9 # Bob's alt\r\n\r\n10.1.2.3/8\r\n# by hand\r\n2001:DB8::/48\r\n"
            "198.51.100.1\r\n");
  // The hand-written line bans from now on.
  EXPECT_TRUE(bans.Banned(QHostAddress(QStringLiteral("2001:db8:0:5::1"))));
  EXPECT_EQ(bans.Add("2001:db8::/48"), BanList::Change::Unchanged);

  // Unbanning takes out the entry's lines however they were written.
  EXPECT_EQ(bans.Remove("10.0.0.0/8"), BanList::Change::Done);
  EXPECT_EQ(bans.Remove("::ffff:192.0.2.9"), BanList::Change::Done);
  EXPECT_EQ(Contents(dir, "bans.txt"),
            "# griefers, 2026-12\r\n\r\n# by hand\r\n2001:DB8::/48\r\n198.51.100.1\r\n");
  EXPECT_EQ(bans.Entries(), (std::vector<std::string>{"2001:db8::/48", "198.51.100.1"}));

  // A new file starts with a line that says what it is.
  BanList fresh(dir.PathOf("fresh.txt"));
  EXPECT_EQ(fresh.Add("::1"), BanList::Change::Done);
  EXPECT_EQ(Contents(dir, "fresh.txt").substr(0, 2), "# ");
  EXPECT_NE(Contents(dir, "fresh.txt").find("\n::1\n"), std::string::npos);
}

// A list that exists but cannot be read is never taken for an empty one,
// nor written over.
TEST(BanList, AnUnreadableFileIsNeitherEmptyNorOverwritten) {
  test::TempGameDir dir;
  dir.Write("bans.txt", "192.0.2.9\n");
  BanList bans(dir.PathOf("bans.txt"));
  bool ok = false;
  bans.Load(&ok);
  ASSERT_TRUE(ok);

  // (A folder in its place: unreadable as a file even for root.)
  ASSERT_TRUE(QDir().remove(QString::fromStdString(dir.PathOf("bans.txt"))));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.PathOf("bans.txt"))));
  bans.Load(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(bans.Entries(), std::vector<std::string>{"192.0.2.9"});  // what it had stays
  EXPECT_EQ(bans.Add("198.51.100.1"), BanList::Change::Unreadable);
  EXPECT_EQ(bans.Remove("192.0.2.9"), BanList::Change::Unreadable);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.PathOf("bans.txt"))).isDir());

  BanList fresh(dir.PathOf("bans.txt"));
  fresh.Load(&ok);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace quorvex
