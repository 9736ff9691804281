#include "core/settings/game_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// Which folder each kind of file goes to, from the facts alone.
TEST(GameFolders, ChosenFromTheLayoutNotFromAWrite) {
  struct Case {
    const char* name;
    const char* installedShare;
    bool writable;
    const char* config;
    const char* data;
    GameFolders expected;
  };
  const Case cases[] = {
      {"build folder", "", true, "/h/.config/quorvex", "/h/.local/share/quorvex",
       {"/g/bin", "/g/bin", "/g/bin", false}},
      {"read-only unpacked folder", "", false, "/h/.config/quorvex", "/h/.local/share/quorvex",
       {"/g/bin", "/h/.config/quorvex", "/h/.local/share/quorvex", false}},
      // Root can write into the prefix; the installed game still must not.
      {"installed, prefix writable", "/usr/share/quorvex", true, "/h/.config/quorvex", "/h/.local/share/quorvex",
       {"/usr/share/quorvex", "/h/.config/quorvex", "/h/.local/share/quorvex", true}},
      {"installed, prefix read-only", "/usr/share/quorvex", false, "/c/quorvex", "/d/quorvex",
       {"/usr/share/quorvex", "/c/quorvex", "/d/quorvex", true}},
      {"no user folders", "", false, "", "", {"/g/bin", "/g/bin", "/g/bin", false}},
  };
  for (const Case& c : cases) {
    FolderFacts facts;
    facts.exeDir = "/g/bin";
    facts.installedShare = c.installedShare;
    facts.exeDirWritable = c.writable;
    facts.userConfig = c.config;
    facts.userData = c.data;
    const GameFolders got = ChooseGameFolders(facts);
    EXPECT_EQ(got.share, c.expected.share) << c.name;
    EXPECT_EQ(got.settings, c.expected.settings) << c.name;
    EXPECT_EQ(got.data, c.expected.data) << c.name;
    EXPECT_EQ(got.installed, c.expected.installed) << c.name;
  }
}

// Real folders: a prefix with bin/ and share/quorvex/pic/objects.txt is an
// installed game; the same bin/ without the catalogue beside it, or a
// program folder not named bin, is not. The user folders follow XDG.
TEST(GameFolders, ProbedOnDisk) {
  test::TempGameDir dir;
  const QString root = QString::fromStdString(dir.Path());
  for (const char* folder : {"usr/bin", "usr/share/quorvex/pic", "bare/bin", "build/out", "build/share/quorvex/pic"}) {
    ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
  }
  dir.Write("usr/share/quorvex/pic/objects.txt", "catalogue");
  dir.Write("build/share/quorvex/pic/objects.txt", "beside out/, not beside a bin folder");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.PathOf("cfg")));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.PathOf("dat")));

  const GameFolders installed = FindGameFolders(dir.PathOf("usr/bin/"));
  EXPECT_TRUE(installed.installed);
  EXPECT_EQ(installed.share, dir.PathOf("usr/share/quorvex"));
  EXPECT_EQ(installed.settings, dir.PathOf("cfg/quorvex"));
  EXPECT_EQ(installed.data, dir.PathOf("dat/quorvex"));

  for (const char* notInstalled : {"bare/bin", "build/out"}) {
    const GameFolders got = FindGameFolders(dir.PathOf(notInstalled));
    EXPECT_FALSE(got.installed) << notInstalled;
    EXPECT_EQ(got.share, dir.PathOf(notInstalled)) << notInstalled;
    EXPECT_EQ(got.settings, dir.PathOf(notInstalled)) << notInstalled;  // writable: the test's own folder
    EXPECT_EQ(got.data, dir.PathOf(notInstalled)) << notInstalled;
  }
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace quorvex
