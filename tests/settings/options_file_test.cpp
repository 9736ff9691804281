/*
 * Checks that game options survive a write and a read, that damaged text falls back value by
 * value, and that saving options does not touch setup.dat. Each case works in a fresh temporary
 * folder: options.ini is either written by WriteOptionsFile or planted as raw text, then read back
 * by ReadOptionsFile and compared field by field.
 */
#include "core/settings/options_file.h"

#include <gtest/gtest.h>

#include "core/settings/setup_file.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

TEST(OptionsFile, WrittenOptionsReadBack) {
  test::TempGameDir dir;
  GameOptions options;
  options.volume = 35;
  options.muted = true;
  options.scale = 3;
  options.pad.actions[static_cast<size_t>(PadControl::Y)] = PadNextWeapon;
  options.pad.actions[static_cast<size_t>(PadControl::StickLeft)] = PadNothing;
  const std::string folder = dir.PathOf("new/quorvex");  // made by the write
  ASSERT_TRUE(WriteOptionsFile(folder, options));
  const GameOptions read = ReadOptionsFile(folder);
  EXPECT_EQ(read.volume, 35);
  EXPECT_TRUE(read.muted);
  EXPECT_EQ(read.scale, 3);
  // The whole array is compared, so a write that disturbed any button besides the two changed
  // above would show.
  EXPECT_EQ(read.pad.actions, options.pad.actions);
}

// Each value stands alone: a bad one keeps its default, the others are read.
TEST(OptionsFile, BadOrMissingValuesKeepTheirDefaults) {
  const GameOptions defaults;
  struct Case {
    const char* text;
    int volume;
    bool muted;
    int scale;
    int8_t a;  // the action of button A
  };
  // The rows sit on both sides of each limit. A volume of 101 or -1 is refused, and so is a scale
  // of 4. Pad actions run from -1 (PadNothing) to 21 (PadPreviousWeapon), so -2 and 22 leave
  // button A at 4.
  const Case cases[] = {
      {"", defaults.volume, false, 0, 4},
      {"[sound]\nvolume=55\nmuted=false\n", 55, false, 0, 4},
      {"[sound]\nvolume=101\nmuted=yes\n[view]\nscale=4\n", defaults.volume, false, 0, 4},
      {"[sound]\nvolume=-1\nmuted=1\n[view]\nscale=2\n", defaults.volume, true, 2, 4},
      {"[sound]\nvolume=loud\n[view]\nscale=0\n[gamepad]\na=21\n", defaults.volume, false, 0, PadPreviousWeapon},
      {"[gamepad]\na=22\n", defaults.volume, false, 0, 4},
      {"[gamepad]\na=-1\n", defaults.volume, false, 0, PadNothing},
      {"[gamepad]\na=-2\nb=x\n", defaults.volume, false, 0, 4},
  };
  for (const Case& c : cases) {
    test::TempGameDir dir;
    dir.Write("options.ini", c.text);
    const GameOptions read = ReadOptionsFile(dir.Path());
    EXPECT_EQ(read.volume, c.volume) << c.text;
    EXPECT_EQ(read.muted, c.muted) << c.text;
    EXPECT_EQ(read.scale, c.scale) << c.text;
    EXPECT_EQ(read.pad.actions[0], c.a) << c.text;
    EXPECT_EQ(read.pad.actions[1], defaults.pad.actions[1]) << c.text;
  }
}

// The options live beside setup.dat and leave it alone.
TEST(OptionsFile, SetupDatKeepsItsLines) {
  test::TempGameDir dir;
  SetupFile setup;
  ASSERT_TRUE(WriteSetupFile(dir.Path(), setup, dir.PathOf("key")));
  QFile before(QString::fromStdString(dir.PathOf("setup.dat")));
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  before.close();
  ASSERT_TRUE(WriteOptionsFile(dir.Path(), GameOptions{}));
  QFile after(QString::fromStdString(dir.PathOf("setup.dat")));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
  // One line break for each of the 26 lines, which proves the comparison above was not between two
  // empty or cut files.
  EXPECT_EQ(bytes.count("\r\n"), 26);
}

}  // namespace
}  // namespace quorvex
