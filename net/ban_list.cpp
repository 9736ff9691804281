/*
 * Parses, prints and matches banned addresses and networks, and keeps a list of them in a text
 * file or, with an empty path, in memory. IPv4 is mapped into the 128-bit IPv6 space, so one byte
 * array and one prefix length describe both families and one comparison serves them. Load reads
 * the file into the parsed networks that Banned scans. Add and Remove read the file again, change
 * its text, write it, and only then replace the networks in memory.
 */
#include "net/ban_list.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

namespace quorvex {
namespace {

// A ban list is a few lines an operator keeps; a file far larger than any
// such list is not read into memory whole.
constexpr qint64 MaxBanListBytes = 16 * 1024 * 1024;

// The first 96 bits of an IPv4 address in the 128-bit space (::ffff:0:0/96).
constexpr std::array<uint8_t, 12> MappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// The result is a view into the caller's text, and is empty when the text is all blanks.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number of at most maxDigits digits, "0" or without a leading
// zero (a leading zero reads as octal to some tools: 010 would be 8 there).
std::optional<int> Decimal(std::string_view text, size_t maxDigits) {
  // The length limit also keeps the sum below within an int; the callers here allow three digits.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// a.b.c.d, four numbers 0..255.
std::optional<std::array<uint8_t, 4>> ParseIPv4(std::string_view text) {
  std::array<uint8_t, 4> out{};
  for (int part = 0; part < 4; ++part) {
    const size_t dot = text.find('.');
    // The first three parts need a dot after them and the last must have none, so exactly three
    // dots pass.
    if ((part < 3) != (dot != std::string_view::npos)) return std::nullopt;
    // An empty part fails in Decimal, so two dots in a row are refused.
    const std::optional<int> value = Decimal(text.substr(0, dot), 3);
    if (!value || *value > 255) return std::nullopt;
    out[static_cast<size_t>(part)] = static_cast<uint8_t>(*value);
    text = part < 3 ? text.substr(dot + 1) : std::string_view();
  }
  return out;
}

// Groups "1:2:3" of 1..4 hex digits each (empty text: none), appended as
// 16-bit words. The last group may be a dotted IPv4 address when
// allowDottedTail, and then counts as two words.
bool ParseGroups(std::string_view text, bool allowDottedTail, std::vector<uint16_t>& words) {
  // Empty text is what stands on a side of "::" with nothing there. Without a "::", ParseIPv6
  // still refuses it, because it needs eight words.
  if (text.empty()) return true;
  while (true) {
    const size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    if (colon == std::string_view::npos && allowDottedTail && group.find('.') != std::string_view::npos) {
      const std::optional<std::array<uint8_t, 4>> v4 = ParseIPv4(group);
      if (!v4) return false;
      words.push_back(static_cast<uint16_t>((*v4)[0] << 8 | (*v4)[1]));
      words.push_back(static_cast<uint16_t>((*v4)[2] << 8 | (*v4)[3]));
      return true;
    }
    // An empty group comes from a leading, trailing or extra colon.
    if (group.empty() || group.size() > 4) return false;
    uint16_t word = 0;
    for (const char c : group) {
      const int digit = HexValue(c);
      if (digit < 0) return false;
      // With at most four digits, the shifts never push a set bit out of the 16-bit word.
      word = static_cast<uint16_t>(word << 4 | digit);
    }
    words.push_back(word);
    if (colon == std::string_view::npos) return true;
    text = text.substr(colon + 1);
  }
}

// Splits the text at "::" and parses both sides. The head fills the array from the front and the
// tail from the back, and the untouched zeros between them are what "::" stands for.
std::optional<std::array<uint8_t, 16>> ParseIPv6(std::string_view text) {
  const size_t gap = text.find("::");
  std::vector<uint16_t> head;
  std::vector<uint16_t> tail;
  if (gap == std::string_view::npos) {
    // Without "::" all eight words must be written out; a dotted tail supplies two of them.
    if (!ParseGroups(text, true, head) || head.size() != 8) return std::nullopt;
  } else {
    const std::string_view after = text.substr(gap + 2);
    if (after.find("::") != std::string_view::npos) return std::nullopt;
    if (!ParseGroups(text.substr(0, gap), false, head) || !ParseGroups(after, true, tail)) return std::nullopt;
    // "::" stands for at least one zero group.
    if (head.size() + tail.size() > 7) return std::nullopt;
  }
  std::array<uint8_t, 16> bytes{};
  for (size_t i = 0; i < head.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(head[i] >> 8);
    bytes[2 * i + 1] = static_cast<uint8_t>(head[i]);
  }
  for (size_t i = 0; i < tail.size(); ++i) {
    // Places the tail so that it ends at byte 16: with two words, the first goes to byte 12 and
    // the second to byte 14.
    const size_t at = 16 - 2 * (tail.size() - i);
    bytes[at] = static_cast<uint8_t>(tail[i] >> 8);
    bytes[at + 1] = static_cast<uint8_t>(tail[i]);
  }
  return bytes;
}

bool IsMapped(const std::array<uint8_t, 16>& bytes) {
  return std::equal(MappedPrefix.begin(), MappedPrefix.end(), bytes.begin());
}

// Zeroes every bit after the prefix. Equality of networks and the comparison in InBanNetwork both
// depend on this, since two spellings of one network must end up as the same bytes.
void ClearHostBits(BanNetwork& network) {
  for (int bit = network.prefix; bit < 128; ++bit) {
    network.bytes[static_cast<size_t>(bit / 8)] &= static_cast<uint8_t>(~(0x80u >> (bit % 8)));
  }
}

// Gives the address in the same 16-byte form as BanNetwork. InBanNetwork lets only IPv4 and IPv6
// through to here.
std::array<uint8_t, 16> BytesOf(const QHostAddress& address) {
  std::array<uint8_t, 16> bytes{};
  if (address.protocol() == QAbstractSocket::IPv4Protocol) {
    std::copy(MappedPrefix.begin(), MappedPrefix.end(), bytes.begin());
    const quint32 v4 = address.toIPv4Address();
    // The highest byte comes first: i = 0 shifts by 24 into byte 12, i = 3 shifts by 0 into byte
    // 15.
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(12 + i)] = static_cast<uint8_t>(v4 >> (24 - 8 * i));
  } else {
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    for (size_t i = 0; i < 16; ++i) bytes[i] = v6[static_cast<int>(i)];
  }
  return bytes;
}

// The lines of a text without their line ends ("\n" or "\r\n"); a last line
// without one counts.
std::vector<std::string_view> Lines(std::string_view text) {
  // The lines are views into the text, so the text must outlive them. A line end at the very end
  // of the text adds no empty line after it.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text = text.substr(end + 1);
  }
  return lines;
}

// The network a line of the file holds: nullopt for a bad line, and for a
// comment or a blank line (blank set then).
std::optional<BanNetwork> NetworkOfLine(std::string_view line, bool* blank = nullptr) {
  // The comment is cut before trimming, so an entry may have a comment behind it on the same line.
  const size_t hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  line = Trimmed(line);
  if (blank != nullptr) *blank = line.empty();
  if (line.empty()) return std::nullopt;
  return ParseBanNetwork(line);
}

}  // namespace

// Accepts an address or ADDRESS/PREFIX with blanks around it. A colon in the address part decides
// for IPv6, even when the address has a dotted tail.
std::optional<BanNetwork> ParseBanNetwork(std::string_view text) {
  text = Trimmed(text);
  const size_t slash = text.find('/');
  const std::string_view addressText = text.substr(0, slash);
  BanNetwork network;
  int bits = 0;
  if (addressText.find(':') != std::string_view::npos) {
    const std::optional<std::array<uint8_t, 16>> v6 = ParseIPv6(addressText);
    if (!v6) return std::nullopt;
    network.bytes = *v6;
    bits = 128;
  } else {
    const std::optional<std::array<uint8_t, 4>> v4 = ParseIPv4(addressText);
    if (!v4) return std::nullopt;
    std::copy(MappedPrefix.begin(), MappedPrefix.end(), network.bytes.begin());
    std::copy(v4->begin(), v4->end(), network.bytes.begin() + 12);
    bits = 32;
  }
  network.prefix = 128;
  if (slash != std::string_view::npos) {
    // A slash with nothing after it, or a second slash, fails in Decimal, so the whole entry is
    // refused.
    const std::optional<int> prefix = Decimal(text.substr(slash + 1), 3);
    if (!prefix || *prefix > bits) return std::nullopt;
    // Counts the prefix in the 128-bit space: an IPv4 /24 becomes 128 - 32 + 24 = 120, an IPv6
    // prefix stays as written.
    network.prefix = 128 - bits + *prefix;
  }
  ClearHostBits(network);
  return network;
}

// Writes one fixed spelling for each network, in a form ParseBanNetwork reads back. A mapped
// address typed in IPv6 form comes out dotted, and the prefix is left out when it covers a single
// address.
std::string BanEntryText(const BanNetwork& network) {
  char text[64];
  if (network.prefix >= 96 && IsMapped(network.bytes)) {
    const auto& b = network.bytes;
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
    std::string out = text;
    if (network.prefix < 128) out += "/" + std::to_string(network.prefix - 96);
    return out;
  }
  std::array<unsigned, 8> words{};
  for (size_t i = 0; i < 8; ++i) words[i] = static_cast<unsigned>(network.bytes[2 * i] << 8 | network.bytes[2 * i + 1]);
  // The longest run of two or more zero groups (the first of equal ones)
  // becomes "::".
  size_t bestStart = 8;
  // Starting at 1 makes a lone zero group too short to count, and bestStart 8 means no run was
  // found. For the groups 1 0 0 2 0 0 0 3 the run of three at index 4 replaces the run of two at
  // index 1.
  size_t bestLength = 1;
  for (size_t i = 0; i < 8;) {
    if (words[i] != 0) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < 8 && words[j] == 0) ++j;
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    i = j;
  }
  std::string out;
  for (size_t i = 0; i < 8; ++i) {
    if (i == bestStart) {
      out += "::";
      i += bestLength - 1;
      continue;
    }
    // After "::" the separating colon is already there, so none is added.
    if (!out.empty() && out.back() != ':') out += ':';
    std::snprintf(text, sizeof text, "%x", words[i]);
    out += text;
  }
  if (network.prefix < 128) out += "/" + std::to_string(network.prefix);
  return out;
}

std::optional<std::string> CanonicalBanEntry(std::string_view text) {
  const std::optional<BanNetwork> network = ParseBanNetwork(text);
  if (!network) return std::nullopt;
  return BanEntryText(*network);
}

// Compares the whole bytes of the prefix first, then the leading bits of the next byte. An address
// of neither IP family matches no network.
bool InBanNetwork(const BanNetwork& network, const QHostAddress& address) {
  if (address.protocol() != QAbstractSocket::IPv4Protocol && address.protocol() != QAbstractSocket::IPv6Protocol) {
    return false;
  }
  const std::array<uint8_t, 16> bytes = BytesOf(address);
  const int whole = network.prefix / 8;
  if (!std::equal(bytes.begin(), bytes.begin() + whole, network.bytes.begin())) return false;
  const int rest = network.prefix % 8;
  // This return also keeps a prefix of 128 from reading a byte past the end of the arrays.
  if (rest == 0) return true;
  // The low byte of the shifted value holds the leading ones: rest 3 gives 0x1FE0, cut to 0xE0.
  // The network's byte needs no mask, because its host bits were cleared on parsing.
  const auto mask = static_cast<uint8_t>(0xFF00u >> rest);
  return (bytes[static_cast<size_t>(whole)] & mask) == network.bytes[static_cast<size_t>(whole)];
}

// Turns an IPv4-mapped IPv6 address, the form a dual-stack socket gives IPv4 peers, into plain
// IPv4. An address with no IPv4 form comes back unchanged.
QHostAddress PlainAddress(const QHostAddress& address) {
  bool mapped = false;
  const quint32 v4 = address.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4) : address;
}

BanList::BanList(std::string path) : path_(std::move(path)) {}

// Returns nullopt only when the file cannot be read or is too large. A missing file reads as empty
// text, so the first Add can create it.
std::optional<std::string> BanList::ReadFile() const {
  if (path_.empty()) {
    // Without a path the entries themselves are written out as the text, so Edit works the same
    // way on a list kept in memory.
    std::string text;
    for (const std::string& entry : entries_) text += entry + "\n";
    return text;
  }
  QFile file(QString::fromStdString(path_));
  if (!file.exists()) return std::string();
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxBanListBytes) return std::nullopt;
  // Asks for one byte more than the limit, so a file that holds more than size() reported is still
  // noticed.
  const QByteArray bytes = file.read(MaxBanListBytes + 1);
  // A folder, or a read that failed part way.
  if (bytes.size() > MaxBanListBytes || file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes.toStdString();
}

// Replaces both lists with what the text holds and returns the 1-based numbers of the bad lines.
// Blank and comment lines count in the numbering but are not reported. A bad line does not stop
// the lines after it from being taken.
std::vector<int> BanList::TakeEntries(const std::string& text) {
  std::vector<int> bad;
  entries_.clear();
  networks_.clear();
  int number = 0;
  for (const std::string_view line : Lines(text)) {
    number += 1;
    bool blank = false;
    const std::optional<BanNetwork> network = NetworkOfLine(line, &blank);
    if (!network) {
      if (!blank) bad.push_back(number);
      continue;
    }
    // Skips a network already taken, however it is spelled, and so keeps entries_ and networks_ in
    // step: the same index means the same ban.
    if (std::find(networks_.begin(), networks_.end(), *network) != networks_.end()) continue;
    networks_.push_back(*network);
    entries_.push_back(BanEntryText(*network));
  }
  return bad;
}

bool BanList::WriteFile(const std::string& text) const {
  if (path_.empty()) return true;
  // The new text goes to a file beside the list, which then takes the
  // list's name in one step: a reader sees the old list or the new one.
  QSaveFile file(QString::fromStdString(path_));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set before the text is written, so the new file is meant for its owner alone from the start.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    // Drops the temporary file; the list on disk stays as it was.
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// When the file cannot be read, the bans already in memory stay in force. The returned list is
// empty then too, so only ok tells a failed load from one without bad lines.
std::vector<int> BanList::Load(bool* ok) {
  const std::optional<std::string> text = ReadFile();
  if (ok != nullptr) *ok = text.has_value();
  if (!text) return {};
  return TakeEntries(*text);
}

bool BanList::Banned(const QHostAddress& address) const {
  return std::any_of(networks_.begin(), networks_.end(),
                     [&](const BanNetwork& network) { return InBanNetwork(network, address); });
}

BanList::Change BanList::Add(std::string_view text) { return Edit(text, true); }

BanList::Change BanList::Remove(std::string_view text) { return Edit(text, false); }

// Works on the file's present text and not on the lists in memory, so lines an operator changed
// since the last load are kept.
BanList::Change BanList::Edit(std::string_view text, bool add) {
  const std::optional<BanNetwork> target = ParseBanNetwork(text);
  if (!target) return Change::Invalid;
  const std::optional<std::string> current = ReadFile();
  if (!current) return Change::Unreadable;
  const std::vector<std::string_view> lines = Lines(*current);
  // Blank and bad lines give nullopt, which never equals target, since target holds a network
  // here. They are therefore neither matched nor removed below.
  const bool present = std::any_of(lines.begin(), lines.end(),
                                   [&](std::string_view line) { return NetworkOfLine(line) == target; });
  std::string next;
  if (add && !present) {
    // New lines end as the file's first line does.
    const size_t firstEnd = current->find('\n');
    const std::string end = firstEnd != std::string::npos && firstEnd > 0 && (*current)[firstEnd - 1] == '\r' ? "\r\n" : "\n";
    next = *current;
    if (next.empty() && !path_.empty()) {
      next = "# Addresses the server refuses, one a line (ADDRESS or ADDRESS/PREFIX); # starts a comment." + end;
    } else if (!next.empty() && next.back() != '\n') {
      // Without this the new entry would be joined to an unfinished last line.
      next += end;
    }
    next += BanEntryText(*target) + end;
  } else if (!add && present) {
    // Every line of the entry goes, however it was written; the rest stays
    // byte for byte.
    size_t at = 0;
    while (at < current->size()) {
      size_t end = current->find('\n', at);
      // The end lies just past the line feed, so a kept line is copied with its own line end.
      end = end == std::string::npos ? current->size() : end + 1;
      std::string_view line(current->data() + at, end - at);
      std::string_view bare = line;
      while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.remove_suffix(1);
      if (NetworkOfLine(bare) != target) next.append(line);
      at = end;
    }
  } else {
    // Nothing is written, but the lists in memory still take over what the file holds now.
    TakeEntries(*current);
    return Change::Unchanged;
  }
  // On failure the lists in memory are left alone, so they do not run ahead of the file.
  if (!WriteFile(next)) return Change::WriteFailed;
  TakeEntries(next);
  return Change::Done;
}

}  // namespace quorvex
