#include "core/settings/game_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Real folders: a prefix with bin/ or games/ and the catalogue in
// share/games/quorvex or share/quorvex is an installed game (the games share
// folder first when both hold one); the same program folder without the
// catalogue beside it, or a program folder of another name, is not. The
// user folders follow XDG.
TEST(GameFolders, ProbedOnDisk) {
  test::TempGameDir dir;
  const QString root = QString::fromStdString(dir.Path());
  const char* const catalogues[] = {
      "usr/share/quorvex/pic/objects.txt",          // bin/ and share/quorvex
      "deb/share/games/quorvex/pic/objects.txt",    // games/ and share/games/quorvex
      "local/share/quorvex/pic/objects.txt",        // games/ and share/quorvex
      "both/share/games/quorvex/pic/objects.txt",   // both: the games one wins
      "both/share/quorvex/pic/objects.txt",
      "build/share/quorvex/pic/objects.txt",        // beside out/, not beside a program folder
      "other/share/games/quorvex/pic/objects.txt",  // beside sbin/
  };
  for (const char* file : catalogues) {
    ASSERT_TRUE(QDir(root).mkpath(QFileInfo(QString::fromLatin1(file)).path()));
    dir.Write(file, "catalogue");
  }
  for (const char* folder : {"usr/bin", "deb/games", "local/games", "both/bin", "bare/bin", "bare/games", "build/out",
                             "other/sbin"}) {
    ASSERT_TRUE(QDir(root).mkpath(QString::fromLatin1(folder)));
  }
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.PathOf("cfg")));
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.PathOf("dat")));

  const std::pair<const char*, const char*> installedCases[] = {
      {"usr/bin/", "usr/share/quorvex"},
      {"deb/games", "deb/share/games/quorvex"},
      {"local/games", "local/share/quorvex"},
      {"both/bin", "both/share/games/quorvex"},
  };
  for (const auto& [program, share] : installedCases) {
    const GameFolders installed = FindGameFolders(dir.PathOf(program));
    EXPECT_TRUE(installed.installed) << program;
    EXPECT_EQ(installed.share, dir.PathOf(share)) << program;
    EXPECT_EQ(installed.settings, dir.PathOf("cfg/quorvex")) << program;
    EXPECT_EQ(installed.data, dir.PathOf("dat/quorvex")) << program;
  }

  for (const char* notInstalled : {"bare/bin", "bare/games", "build/out", "other/sbin"}) {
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
