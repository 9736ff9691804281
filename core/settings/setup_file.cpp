/*
 * Turns the bytes of setup.dat into settings and back. Reading goes line by line, with the line
 * number alone deciding which field a line fills, so the parser and SetupFileText must agree on
 * the order. The password passes through the sealing functions on both ways, and only reading and
 * writing the file itself involve Qt. ApplySpeedParameter changes settings already in memory.
 */
#include "core/settings/setup_file.h"

#include <QFile>
#include <QSaveFile>

#include <array>

#include "core/world/text.h"
#include "core/world/text_reader.h"

namespace quorvex {
namespace {

// The 1-based line numbers of the file's fields.
constexpr int kIntervalLine = 1;
constexpr int kFirstKeyLine = 2;
constexpr int kNameLine = 22;
constexpr int kPasswordLine = 23;
constexpr int kAddressLine = 24;
constexpr int kFriendlyFireLine = 25;
constexpr int kRosterLockedLine = 26;

// The 20 keys in file order.
std::array<uint16_t*, 20> KeysInFileOrder(KeyBindings& keys) {
  // The pointers lead into the caller's KeyBindings, so they hold only while that object stays
  // where it is.
  std::array<uint16_t*, 20> out{};
  size_t n = 0;
  for (uint16_t& k : keys.DirectionKeys) out[n++] = &k;
  for (uint16_t& k : keys.SpellKeys) out[n++] = &k;
  for (uint16_t& k : keys.WeaponKeys) out[n++] = &k;
  return out;
}

// A decimal integer after optional blanks, ended by a blank or the end of
// the line; nullopt when the line does not start with one.
std::optional<int32_t> LeadingNumber(const std::string& line) { return TextReader(line).ReadInt(); }

std::string OneLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

std::string SetupFilePath(const std::string& gameDir) { return gameDir + "/setup.dat"; }

SetupReadResult ParseSetupFile(std::string_view bytes, const std::optional<PasswordKey>& key) {
  SetupReadResult result;
  SetupFile& setup = result.setup;
  // Points into result.setup, so storing through a pointer fills the result directly.
  const auto keys = KeysInFileOrder(setup.keys);
  TextReader reader{std::string(bytes)};
  for (int line = 1; line <= kRosterLockedLine && !reader.AtEnd(); ++line) {
    const std::string text = reader.ReadLine();
    if (line == kNameLine) {
      setup.lobby.name = text;
      continue;
    }
    if (line == kPasswordLine) {
      setup.lobby.password = OpenPasswordLine(key, text);
      continue;
    }
    if (line == kAddressLine) {
      setup.lobby.address = text;
      continue;
    }
    // The three text lines have been dealt with above, so whatever gets here must start with a
    // number.
    const std::optional<int32_t> number = LeadingNumber(text);
    if (!number) {
      result.error = GameError(Cp1251FromUtf8("Ошибка чтения файла setup.dat: в строке ") +
                               std::to_string(line) + Cp1251FromUtf8(" ожидается число."));
      break;
    }
    if (line == kIntervalLine) {
      // A 0 or a negative number leaves the default of 70 and is no error.
      if (*number >= 1) setup.interval = *number;
    } else if (line < kNameLine) {
      *keys[static_cast<size_t>(line - kFirstKeyLine)] = static_cast<uint16_t>(*number);
    } else if (line == kFriendlyFireLine) {
      // Only 1 switches the flag on; a 2, say, reads as off.
      setup.lobby.friendlyFire = *number == 1;
    } else {
      setup.lobby.rosterLocked = *number == 1;
    }
  }
  return result;
}

SetupReadResult ReadSetupFile(const std::string& gameDir, const std::string& keyPath) {
  QFile file(QFile::decodeName(SetupFilePath(gameDir).c_str()));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {};
  const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
  // The key is looked up only for a sealed line: a file without a password
  // never touches the user's config folder.
  std::optional<PasswordKey> key;
  if (view.find(SealedPasswordPrefix) != std::string_view::npos) key = LoadPasswordKey(keyPath);
  return ParseSetupFile(view, key);
}

std::string SetupFileText(const SetupFile& setup, std::string_view passwordLine) {
  std::string text;
  const auto line = [&text](std::string_view value) {
    text += value;
    text += "\r\n";
  };
  // 1 interval + 5 + 5 + 10 keys + 3 texts + 2 flags make the 26 lines, in the order
  // ParseSetupFile counts them.
  line(std::to_string(setup.interval));
  for (uint16_t k : setup.keys.DirectionKeys) line(std::to_string(k));
  for (uint16_t k : setup.keys.SpellKeys) line(std::to_string(k));
  for (uint16_t k : setup.keys.WeaponKeys) line(std::to_string(k));
  // A line break inside a text would push every later field onto the wrong line number.
  line(OneLine(setup.lobby.name));
  line(OneLine(std::string(passwordLine)));
  line(OneLine(setup.lobby.address));
  line(setup.lobby.friendlyFire ? "1" : "0");
  line(setup.lobby.rosterLocked ? "1" : "0");
  return text;
}

bool WriteSetupFile(const std::string& gameDir, const SetupFile& setup, const std::string& keyPath) {
  std::string passwordLine;
  // An empty password needs no key and is written as an empty line, which reads back as an empty
  // password.
  if (!setup.lobby.password.empty()) {
    try {
      passwordLine = SealPassword(LoadOrCreatePasswordKey(keyPath), setup.lobby.password);
    } catch (const GameError&) {
      // No key to seal with: the password is not kept.
    }
  }
  const std::string text = SetupFileText(setup, passwordLine);
  QSaveFile file(QFile::decodeName(SetupFilePath(gameDir).c_str()));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.data(), static_cast<qint64>(text.size()));
  // QSaveFile remembers a failed write, and commit then returns false and leaves the old file, so
  // the result of write above needs no check.
  return file.commit();
}

void ApplySpeedParameter(SetupFile& setup, std::string_view parameter) {
  TextReader reader{std::string(parameter)};
  const std::optional<int32_t> number = reader.ReadInt();
  reader.SkipBlanks();
  // The number must be all there is apart from blanks: "50 " sets 50, while "50 7" and "0" change
  // nothing.
  if (number && *number >= 1 && reader.AtEnd()) setup.interval = *number;
}

}  // namespace quorvex
