/*
 * Follows the lobby password from the key file to setup.dat. A user's key is made on demand, a
 * password is sealed with it into one line of printable text, and that line is what the setup file
 * stores. Writing a password creates the key if needed, while reading only looks for one. A sealed
 * line that cannot be opened yields an empty password, but a line that was not sealed is taken as
 * the password itself.
 */
#include "core/settings/password_protection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "core/settings/setup_file.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::W;

// Each user name gives a separate key path inside one temporary folder. The folders between are
// not made here, so the code under test has to create them.
class PasswordTest : public ::testing::Test {
 protected:
  std::string KeyPath(const char* user = "me") const {
    return dir.path().toStdString() + "/" + user + "/quorvex/password.key";
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // A missing file gives mode 0, which can equal neither 0600 nor 0700, so the comparison fails
    // instead of passing by accident.
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  QTemporaryDir dir;
};

TEST_F(PasswordTest, TheKeyIsMadeOnceAndOnlyItsOwnerMayReadIt) {
  // This has to run before the key is made: it shows that loading alone reports no key.
  EXPECT_FALSE(LoadPasswordKey(KeyPath()).has_value());
  const PasswordKey made = LoadOrCreatePasswordKey(KeyPath());
  EXPECT_EQ(ModeOf(KeyPath()), 0600u);
  EXPECT_EQ(ModeOf(dir.path().toStdString() + "/me/quorvex"), 0700u);
  EXPECT_EQ(QFile(QString::fromStdString(KeyPath())).size(), 32);

  const std::optional<PasswordKey> loaded = LoadPasswordKey(KeyPath());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->bytes, made.bytes);
  // A second call must return the stored key. A new one would leave every password sealed earlier
  // impossible to open.
  EXPECT_EQ(LoadOrCreatePasswordKey(KeyPath()).bytes, made.bytes);
  // Nothing of the temporary file is left beside the key.
  EXPECT_EQ(QDir(dir.path() + "/me/quorvex").entryList(QDir::Files).size(), 1);
}

TEST_F(PasswordTest, ACutKeyFileIsReplaced) {
  const PasswordKey first = LoadOrCreatePasswordKey(KeyPath());
  QFile file(QString::fromStdString(KeyPath()));
  // Seven of the 32 bytes remain, so the file exists but holds no usable key. Replacing it gives
  // up whatever was sealed with the old one.
  ASSERT_TRUE(file.resize(7));
  EXPECT_FALSE(LoadPasswordKey(KeyPath()).has_value());
  const PasswordKey second = LoadOrCreatePasswordKey(KeyPath());
  EXPECT_NE(second.bytes, first.bytes);
  EXPECT_EQ(LoadPasswordKey(KeyPath())->bytes, second.bytes);
  EXPECT_EQ(ModeOf(KeyPath()), 0600u);
}

TEST_F(PasswordTest, ASealedLineIsOneLineOfTextAndOpensWithItsKey) {
  const PasswordKey key = LoadOrCreatePasswordKey(KeyPath());
  // The explicit length 8 keeps the bytes after the NUL; without it the string would end at "nul".
  // The empty password is sealed and opened like the others.
  for (const std::string& password : {std::string(), std::string("x"), W("пароль с пробелом"),
                                     std::string(64, 'Z'), std::string("nul\0byte", 8)}) {
    const std::string line = SealPassword(key, password);
    EXPECT_TRUE(IsSealedPassword(line));
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    // Where char is signed, bytes above 127 are negative and fail the first test; where it is
    // unsigned, they fail the second.
    for (char c : line) EXPECT_TRUE(c > ' ' && c < 127) << line;
    EXPECT_EQ(OpenPasswordLine(key, line), password);
  }
  // A fresh nonce each time: the same password never gives the same line.
  EXPECT_NE(SealPassword(key, "same"), SealPassword(key, "same"));
}

TEST_F(PasswordTest, ALineThatIsNotSealedIsThePasswordItself) {
  const PasswordKey key = LoadOrCreatePasswordKey(KeyPath());
  for (const std::string& line : {std::string("hunter2"), std::string(), W("секрет"), std::string("qvx-sealed")}) {
    EXPECT_EQ(OpenPasswordLine(key, line), line);
    // Plain text needs no key, so it reads the same without one.
    EXPECT_EQ(OpenPasswordLine(std::nullopt, line), line);
  }
}

TEST_F(PasswordTest, ASealedLineThatDoesNotOpenGivesNoPassword) {
  const PasswordKey mine = LoadOrCreatePasswordKey(KeyPath("me"));
  const PasswordKey theirs = LoadOrCreatePasswordKey(KeyPath("other"));
  const std::string line = SealPassword(mine, "hunter2");
  ASSERT_EQ(OpenPasswordLine(mine, line), "hunter2");

  std::string flipped = line;
  // An 'A' becomes 'B' and anything else becomes 'A', so the character is sure to change yet stays
  // within the base64 alphabet. The line still decodes, and the refusal has to come from the
  // authentication tag.
  flipped[flipped.size() / 2 + 8] = flipped[flipped.size() / 2 + 8] == 'A' ? 'B' : 'A';
  // Removing or adding four characters keeps the base64 groups of four whole, so those two cases
  // are not caught by an odd length alone.
  const std::string cases[] = {
      flipped,                                      // one character changed
      line.substr(0, line.size() - 4),              // cut short
      line + "AAAA",                                // grown
      line.substr(0, line.size() - 1) + "!",        // not base64
      std::string(SealedPasswordPrefix),            // nothing after the prefix
      std::string(SealedPasswordPrefix) + "AAAA",   // too short for a nonce and a tag
  };
  // The result must be empty and not the line itself, otherwise a damaged seal would be used as if
  // it were a plain password.
  for (const std::string& bad : cases) EXPECT_EQ(OpenPasswordLine(mine, bad), "") << bad;
  EXPECT_EQ(OpenPasswordLine(theirs, line), "");        // another user's key
  EXPECT_EQ(OpenPasswordLine(std::nullopt, line), "");  // no key at all
}

TEST_F(PasswordTest, SetupDatKeepsThePasswordSealedForItsUserOnly) {
  test::TempGameDir game;
  SetupFile setup;
  setup.lobby.password = W("тайна");
  ASSERT_TRUE(WriteSetupFile(game.Path(), setup, KeyPath("me")));
  EXPECT_EQ(ModeOf(KeyPath("me")), 0600u);
  EXPECT_EQ(ReadSetupFile(game.Path(), KeyPath("me")).setup.lobby.password, W("тайна"));
  // Another user (another key file, or none) reads the rest but no password.
  LoadOrCreatePasswordKey(KeyPath("other"));
  const SetupReadResult other = ReadSetupFile(game.Path(), KeyPath("other"));
  // A password that does not open is no read error, so the other settings still arrive.
  EXPECT_FALSE(other.error.has_value());
  EXPECT_EQ(other.setup.lobby.password, "");
  EXPECT_EQ(other.setup.lobby.name, "PlayerName");
  EXPECT_EQ(ReadSetupFile(game.Path(), KeyPath("nobody")).setup.lobby.password, "");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(KeyPath("nobody"))));  // reading makes no key
}

TEST_F(PasswordTest, WithoutAKeyThePasswordIsDroppedNotWrittenInTheClear) {
  test::TempGameDir game;
  // The key's folder cannot be made where a plain file stands; an empty key
  // path is a user without a config folder.
  game.Write("blocker", "x");
  for (const std::string& keyPath : {game.PathOf("blocker/quorvex/password.key"), std::string()}) {
    SetupFile setup;
    setup.lobby.password = "hunter2";
    // The write succeeds even though no key can be made: losing the password must not cost the
    // user the other settings.
    ASSERT_TRUE(WriteSetupFile(game.Path(), setup, keyPath));
    QFile file(QString::fromStdString(game.PathOf("setup.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string bytes = file.readAll().toStdString();
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos) << "key path \"" << keyPath << "\"";
    // The blank line after the name is the dropped password. It has to stay, because later values
    // are found by their line number.
    EXPECT_NE(bytes.find("PlayerName\r\n\r\n"), std::string::npos) << bytes;
  }
}

}  // namespace
}  // namespace quorvex
