/*
 * Pins down setup.dat, whose 26 lines have no labels and are known only by position: the interval,
 * twenty key codes, the name, the password, the address and two flags. Many tests change single
 * lines of the default text with FileWith and hand it straight to ParseSetupFile, while the
 * fixture's tests go through real files. Missing lines silently keep their defaults. A malformed
 * number ends the read with an error, but the values before it are kept.
 */
#include "core/settings/setup_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::TempGameDir;
using test::W;

// setup.dat as the game writes it with every default.
const char* const kDefaultFile =
    "70\r\n"
    "38\r\n39\r\n40\r\n37\r\n13\r\n"                                 // directions, in place
    "36\r\n33\r\n34\r\n35\r\n45\r\n"                                 // spells
    "49\r\n50\r\n51\r\n52\r\n53\r\n54\r\n55\r\n56\r\n57\r\n48\r\n"  // weapons
    "PlayerName\r\n"
    "\r\n"   // no password
    "\r\n"   // no address
    "0\r\n"  // friendly fire
    "0\r\n"; // roster locked

// The 26 default lines with some of them replaced ({line number, text}).
std::string FileWith(std::initializer_list<std::pair<int, std::string>> changes) {
  std::string out;
  std::string rest = kDefaultFile;
  for (int line = 1; !rest.empty(); ++line) {
    // The cut includes the line break, so this relies on every line of kDefaultFile ending in
    // CRLF. A last line without one would make find return npos, and adding 2 would wrap the
    // length round to 1.
    const size_t end = rest.find("\r\n") + 2;
    std::string text = rest.substr(0, end);
    // Line numbers count from 1. If a number is given twice the later text wins, and one outside 1
    // to 26 changes nothing.
    for (const auto& [n, replacement] : changes)
      if (n == line) text = replacement + "\r\n";
    out += text;
    rest.erase(0, end);
  }
  return out;
}

// The interval and the lobby values are compared with literals, so a changed default is noticed
// here. The keys are compared with a fresh SetupFile, and their literal values are checked through
// kDefaultFile instead.
void ExpectDefaults(const SetupFile& s) {
  const SetupFile defaults;
  EXPECT_EQ(s.interval, 70);
  EXPECT_EQ(s.keys.DirectionKeys, defaults.keys.DirectionKeys);
  EXPECT_EQ(s.keys.SpellKeys, defaults.keys.SpellKeys);
  EXPECT_EQ(s.keys.WeaponKeys, defaults.keys.WeaponKeys);
  EXPECT_EQ(s.lobby.name, "PlayerName");
  EXPECT_EQ(s.lobby.password, "");
  EXPECT_EQ(s.lobby.address, "");
  EXPECT_FALSE(s.lobby.friendlyFire);
  EXPECT_FALSE(s.lobby.rosterLocked);
}

std::string ReadBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A marker text instead of an empty string keeps a missing file distinct from an empty one.
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// The key path lies in a folder that TempGameDir does not make, so a key found there was created
// by the code under test.
class SetupFileTest : public ::testing::Test {
 protected:
  std::string KeyPath() const { return dir.PathOf("config/quorvex/password.key"); }
  SetupReadResult Read() const { return ReadSetupFile(dir.Path(), KeyPath()); }
  TempGameDir dir;
};

TEST_F(SetupFileTest, NoFileGivesTheDefaults) {
  const SetupReadResult r = Read();
  EXPECT_FALSE(r.error.has_value());
  ExpectDefaults(r.setup);
}

TEST_F(SetupFileTest, DefaultsAreWrittenLineByLine) {
  ASSERT_TRUE(WriteSetupFile(dir.Path(), SetupFile{}, KeyPath()));
  EXPECT_EQ(ReadBytes(dir.PathOf("setup.dat")), kDefaultFile);
  // An empty password needs no key: the user's config folder stays untouched.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(KeyPath())));
  ExpectDefaults(ParseSetupFile(kDefaultFile, std::nullopt).setup);
}

TEST_F(SetupFileTest, EveryValueSurvivesARoundTrip) {
  SetupFile s;
  s.interval = 120;
  // 8230 is 8192 + 38: the modifier is a high bit added to the plain key code.
  s.keys.DirectionKeys = {8230, 68, 83, 65, 32};  // Shift+Up, D, S, A, Space
  s.keys.SpellKeys = {0x70, 0x71, 0x72, 0x73, 16384 + 0x74};
  // 32768 + 0x60 is 32864, which uses the top bit of 16 and would turn negative in a signed 16-bit
  // key.
  s.keys.WeaponKeys = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 32768 + 0x60};
  s.lobby.name = W("Игрок");
  s.lobby.password = W("тайна 42");
  s.lobby.address = "192.168.0.7:4001";
  s.lobby.friendlyFire = true;
  s.lobby.rosterLocked = true;
  ASSERT_TRUE(WriteSetupFile(dir.Path(), s, KeyPath()));

  const std::string bytes = ReadBytes(dir.PathOf("setup.dat"));
  EXPECT_TRUE(bytes.starts_with("120\r\n8230\r\n68\r\n")) << bytes;
  // Finding the name directly followed by the seal's prefix shows both that the password was
  // sealed and that it stands on the line after the name.
  EXPECT_NE(bytes.find("\r\n" + W("Игрок") + "\r\n" + std::string(SealedPasswordPrefix)), std::string::npos);
  EXPECT_EQ(bytes.find(W("тайна")), std::string::npos) << "the password is in the file in the clear";
  EXPECT_TRUE(bytes.ends_with("\r\n192.168.0.7:4001\r\n1\r\n1\r\n"));

  const SetupReadResult r = Read();
  ASSERT_FALSE(r.error.has_value());
  EXPECT_EQ(r.setup.interval, 120);
  EXPECT_EQ(r.setup.keys.DirectionKeys, s.keys.DirectionKeys);
  EXPECT_EQ(r.setup.keys.SpellKeys, s.keys.SpellKeys);
  EXPECT_EQ(r.setup.keys.WeaponKeys, s.keys.WeaponKeys);
  EXPECT_EQ(r.setup.lobby.name, s.lobby.name);
  EXPECT_EQ(r.setup.lobby.password, s.lobby.password);
  EXPECT_EQ(r.setup.lobby.address, s.lobby.address);
  EXPECT_TRUE(r.setup.lobby.friendlyFire);
  EXPECT_TRUE(r.setup.lobby.rosterLocked);
}

TEST(SetupFileLines, NumberLines) {
  struct Case {
    int line;
    std::string text;
    int32_t interval;
    uint16_t upKey;
    bool friendlyFire;
    bool rosterLocked;
  };
  // Spaces before a number are skipped, and text after it is ignored when a space separates them,
  // so "  85 ms per tick" gives 85. Zero and negative intervals fall back to 70 without an error.
  // A key code is reduced to 16 bits, so 70000 becomes 4464.
  const Case cases[] = {
      {1, "20", 20, 38, false, false},           // below the slider's range: kept as read
      {1, "  85 ms per tick", 85, 38, false, false},
      {1, "0", 70, 38, false, false},            // no timer runs on 0 ms
      {1, "-40", 70, 38, false, false},
      {2, "8230", 70, 8230, false, false},       // Shift+Up
      {2, "70000", 70, 70000 - 65536, false, false},  // a key keeps 16 bits
      {25, "1", 70, 38, true, false},
      {25, "2", 70, 38, false, false},           // only 1 switches it on
      {25, "-1", 70, 38, false, false},
      {26, "1 locked", 70, 38, false, true},
      {26, "0", 70, 38, false, false},
  };
  for (const Case& c : cases) {
    const SetupReadResult r = ParseSetupFile(FileWith({{c.line, c.text}}), std::nullopt);
    SCOPED_TRACE("line " + std::to_string(c.line) + " = \"" + c.text + "\"");
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(r.setup.interval, c.interval);
    EXPECT_EQ(r.setup.keys.DirectionKeys[0], c.upKey);
    EXPECT_EQ(r.setup.lobby.friendlyFire, c.friendlyFire);
    EXPECT_EQ(r.setup.lobby.rosterLocked, c.rosterLocked);
  }
}

TEST(SetupFileLines, ABadNumberStopsTheReadAndKeepsWhatCameBefore) {
  const std::string lines = FileWith({{1, "100"}, {2, "87"}, {3, "up"}, {4, "66"}, {22, "Someone"}});
  const SetupReadResult r = ParseSetupFile(lines, std::nullopt);
  ASSERT_TRUE(r.error.has_value());
  // The error text is in Windows-1251 and is converted so that a failure prints legibly.
  const std::string message = Utf8FromCp1251(r.error->what());
  EXPECT_NE(message.find("setup.dat"), std::string::npos) << message;
  // The spaces around the 3 make sure that it is the line number standing alone, not a digit of
  // some other number.
  EXPECT_NE(message.find(" 3 "), std::string::npos) << message;
  EXPECT_EQ(r.setup.interval, 100);
  EXPECT_EQ(r.setup.keys.DirectionKeys[0], 87);
  EXPECT_EQ(r.setup.keys.DirectionKeys[1], 39);  // the bad line keeps its default
  EXPECT_EQ(r.setup.keys.DirectionKeys[2], 40);
  EXPECT_EQ(r.setup.lobby.name, "PlayerName");   // and so does everything after it
}

TEST(SetupFileLines, MalformedNumbersAreErrors) {
  const std::pair<int, std::string> cases[] = {
      {1, ""}, {1, "fast"}, {1, "70ms"}, {12, "+"}, {21, "9999999999"}, {25, "yes"}, {26, "\t"},
  };
  for (const auto& [line, text] : cases) {
    const SetupReadResult r = ParseSetupFile(FileWith({{line, text}}), std::nullopt);
    EXPECT_TRUE(r.error.has_value()) << "line " << line << " = \"" << text << "\"";
  }
}

TEST(SetupFileLines, AShortFileKeepsTheDefaultsOfTheMissingLines) {
  // The text ends after the second direction key, so the other three keep 40, 37 and 13. Ending
  // early is not an error.
  const SetupReadResult r = ParseSetupFile("55\r\n1\r\n2\r\n", std::nullopt);
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.setup.interval, 55);
  EXPECT_EQ(r.setup.keys.DirectionKeys, (std::array<uint16_t, 5>{1, 2, 40, 37, 13}));
  EXPECT_EQ(r.setup.lobby.name, "PlayerName");
}

TEST(SetupFileLines, TextLinesAreTakenWholeAndLfAloneEndsALine) {
  std::string file = FileWith({{22, W(" Вася Пупкин ")}, {25, "1"}});
  // Line 23 ends with a lone LF, as an editor on another system may leave it.
  file.replace(file.find("\r\n\r\n\r\n1"), 6, "\r\nplain pass\n[::1]:4000\r\n");
  const SetupReadResult r = ParseSetupFile(file, std::nullopt);
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.setup.lobby.name, W(" Вася Пупкин "));
  EXPECT_EQ(r.setup.lobby.password, "plain pass");  // a line not sealed is the password itself
  EXPECT_EQ(r.setup.lobby.address, "[::1]:4000");
  EXPECT_TRUE(r.setup.lobby.friendlyFire);
}

TEST(SetupFileLines, ANameWithALineBreakCannotShiftTheLines) {
  // Were the breaks written as they are, "lines" would land on the password line and push the
  // address and both flags down. Each text is cut at its first break instead, whether that is CRLF
  // or a lone LF.
  SetupFile s;
  s.lobby.name = "two\r\nlines";
  s.lobby.address = "host\n4000";
  const std::string text = SetupFileText(s, "");
  const SetupReadResult r = ParseSetupFile(text, std::nullopt);
  EXPECT_FALSE(r.error.has_value());
  EXPECT_EQ(r.setup.lobby.name, "two");
  EXPECT_EQ(r.setup.lobby.address, "host");
}

TEST_F(SetupFileTest, AFolderThatCannotTakeTheFileIsNotWritten) {
  // The game folder must already exist: unlike WriteOptionsFile, this write does not create it.
  EXPECT_FALSE(WriteSetupFile(dir.PathOf("no/such/folder"), SetupFile{}, KeyPath()));
}

TEST(SpeedParameter, ReplacesTheIntervalOnlyWhenItIsANumber) {
  // The limits match those of the file's first line: 20 is accepted, while 0 and -5 leave the
  // interval at 70. Text that is not a number is ignored here, where in the file it would be an
  // error.
  const std::pair<std::string, int32_t> cases[] = {
      {"200", 200}, {"20", 20}, {" 90 ", 90}, {"fast", 70}, {"", 70}, {"150x", 70}, {"0", 70}, {"-5", 70},
  };
  for (const auto& [parameter, interval] : cases) {
    // A fresh SetupFile for each case starts again from 70, so an accepted value cannot hide a
    // later refusal.
    SetupFile s;
    ApplySpeedParameter(s, parameter);
    EXPECT_EQ(s.interval, interval) << "parameter \"" << parameter << "\"";
  }
}

}  // namespace
}  // namespace quorvex
