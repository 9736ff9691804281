/*
 * Checks how LoadCatalogue turns pic/objects.txt and the pictures it names into groups of types,
 * or into a GameError with a Russian message. Most tests build a throwaway game folder, write the
 * catalogue text into it, load it, and then look at the result or at the message. CatalogueFixture
 * holds such a folder with good pictures in it, so a failed load points at the text or at a file
 * the test itself spoiled. The last test loads the shipped catalogue instead and checks that its
 * groups are large enough.
 */
#include <gtest/gtest.h>

#include "core/world/catalogue.h"
#include "core/world/errors.h"
#include "core/world/groups.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::TempGameDir;
using test::W;

QImage Pattern(int frames, int size) { return TempGameDir::Pattern(frames, size); }

struct CatalogueFixture {
  TempGameDir dir;
  CatalogueFixture() {
    dir.WriteBackgrounds();
    dir.WritePicture("pic/a.bmp", Pattern(2, 24));
    // QImage::scaled ignores the aspect ratio by default, so this is really 100 x 24 and its width
    // is no multiple of its height.
    dir.WritePicture("pic/odd.bmp", Pattern(1, 24).scaled(100, 24));
    dir.WritePicture("pic/big.bmp", Pattern(1, 32));
  }
  // The text is written to the same path at each call, so one fixture can load several catalogues
  // in turn, with the pictures shared between them.
  Catalogue Load(const std::string& text) {
    dir.Write("pic/objects.txt", text);
    return LoadCatalogue(dir.Path());
  }
  // Gives the message in UTF-8, so that it can be compared with plain literals, or "no error" when
  // the load succeeds. Only GameError is caught: any other exception leaves the helper and fails
  // the test.
  std::string LoadError(const std::string& text) {
    try {
      Load(text);
    } catch (const GameError& e) {
      return Utf8FromCp1251(e.what());
    }
    return "no error";
  }
};

TEST(Catalogue, ReadsGroupsAndTypes) {
  CatalogueFixture f;
  // After "*" come the picture, the two pauses, four rotation rows and the name, which runs to the
  // line's end and may hold blanks. "~" ends the picture name and the rest of that line is
  // dropped. The numbers may then spread over lines: big.bmp gets pauses 3 and 9, rows 0 0 2 2 and
  // the name "Big one".
  const Catalogue cat = f.Load(
      "# 0\r\n"
      "* a.bmp 5 40 0 1 2 3 " + W("Герой с мечом") + "\r\n"
      "; a comment between types keeps the numbering\r\n"
      "* odd.bmp -1 0 0 0 0 0 Odd\r\n"
      "# 1\r\n"
      "* big.bmp~ the numbers follow on the next line\r\n"
      "  3 9\r\n 0 0\r\n 2 2 Big one\r\n"
      "$\r\n"
      "# 2\r\n");
  ASSERT_EQ(cat.ObjectTypes.size(), 2u);  // nothing after $ is read
  ASSERT_EQ(cat.ObjectTypes[0].size(), 2u);
  const TMazeType& hero = cat.ObjectTypes[0][0];
  EXPECT_EQ(hero.picture, "a.bmp");
  EXPECT_EQ(hero.name, W("Герой с мечом"));
  EXPECT_EQ(hero.pause_min, 5);
  EXPECT_EQ(hero.pause_max, 40);
  // A frame is a square as high as the picture, so the size is the height and the frame count is
  // the width divided by it.
  EXPECT_EQ(hero.size, 24);
  EXPECT_EQ(hero.frames, 2);
  EXPECT_EQ(cat.pictures, nullptr);  // the rules' catalogue reads no pixels
  EXPECT_EQ((std::array<uint8_t, 4>{0, 1, 2, 3}), hero.dir_rows);

  const TMazeType& odd = cat.ObjectTypes[0][1];
  EXPECT_EQ(odd.frames, 4);  // 100 x 24: the last 4 columns are never drawn
  EXPECT_EQ(odd.name, "Odd");
  EXPECT_EQ(odd.pause_min, -1);

  const TMazeType& big = cat.ObjectTypes[1][0];
  EXPECT_EQ(big.picture, "big.bmp");
  EXPECT_EQ(big.pause_min, 3);
  EXPECT_EQ(big.pause_max, 9);
  EXPECT_EQ(big.size, 32);
  EXPECT_EQ(big.name, "Big one");
  EXPECT_EQ(TypeName(cat, 1, 0), "Big one");
  // Group 1 holds only kind 0. A kind or group outside the catalogue, negative ones included,
  // gives an empty name instead of an error.
  EXPECT_EQ(TypeName(cat, 1, 1), "");
  EXPECT_EQ(TypeName(cat, 7, 0), "");
  EXPECT_EQ(TypeName(cat, -1, 0), "");
  EXPECT_EQ(KindCount(cat, 0), 2);
  EXPECT_EQ(KindCount(cat, 9), 0);
  // These two counts come from the background pictures, as objects.txt says nothing about them.
  EXPECT_EQ(cat.MistFrames, 3);
  EXPECT_EQ(cat.WaterFrames, 4);
}

TEST(Catalogue, CharacterAfterHashIsAlwaysSkipped) {
  CatalogueFixture f;
  // "#0" loses the 0 and reads the group number from the next line; "#10"
  // loses the 1 and reads 0.
  const Catalogue cat = f.Load("#0\r\n0\r\n* a.bmp 0 0 0 0 0 0 A\r\n");
  ASSERT_EQ(cat.ObjectTypes.size(), 1u);
  EXPECT_EQ(cat.ObjectTypes[0].size(), 1u);
  // "#10" is read as group 0 and "#11" as group 1, which is the order the loader demands.
  EXPECT_EQ(f.LoadError("#10\r\n#11\r\n"), "no error");
}

TEST(Catalogue, BadCataloguesGiveClearMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"# 0\r\n# 1\r\n# 3\r\n", "Структура файла objects.txt ошибочна, ищите # 3"},
      {"# 1\r\n", "Структура файла objects.txt ошибочна, ищите # 1"},
      {"* a.bmp 0 0 0 0 0 0 A\r\n",
       "Ошибка в файле objects.txt, строка 1: описание типа стоит до первой группы"},
      {"# 0\r\n* a.bmp 0 0 0 4 0 0 A\r\n",
       "Ошибка в файле objects.txt, строка 2: номер строки поворота вне 0..3: 4"},
      {"# 0\r\n* a.bmp 0 x 0 0 0 0 A\r\n",
       "Ошибка в файле objects.txt, строка 2: ожидалось целое число"},
      {"# 0\r\n* a.bmp 0 0 0 0\r\n",
       "Ошибка в файле objects.txt, строка 2: файл обрывается посреди строки"},
      {"# x\r\n", "Ошибка в файле objects.txt, строка 1: ожидалось целое число"},
  };
  for (const Case& c : cases) {
    CatalogueFixture f;
    EXPECT_EQ(f.LoadError(c.text), c.message) << c.text;
  }
}

TEST(Catalogue, MissingFilesAreReported) {
  CatalogueFixture f;
  EXPECT_NE(f.LoadError("# 0\r\n* none.bmp 0 0 0 0 0 0 A\r\n").find("Не удалось загрузить рисунок: "),
            std::string::npos);

  // The backgrounds are written so that objects.txt is the one thing missing and the message must
  // be about it.
  TempGameDir empty;
  empty.WriteBackgrounds();
  try {
    LoadCatalogue(empty.Path());
    FAIL() << "loaded without objects.txt";
  } catch (const GameError& e) {
    EXPECT_EQ(Utf8FromCp1251(e.what()), "Не удалось открыть файл objects.txt");
  }

  // Here the catalogue is valid and names no picture, yet loading must fail because the background
  // pictures are absent.
  TempGameDir noPictures;
  noPictures.Write("pic/objects.txt", "# 0\r\n");
  EXPECT_THROW(LoadCatalogue(noPictures.Path()), GameError);

  // A file that is no picture, or whose header is cut short, is refused by
  // name as a missing one is; so is a background picture.
  f.dir.Write("pic/text.bmp", "just some text, not a picture");
  f.dir.Write("pic/cut.bmp", "BM\x36\x00\x00\x00");
  for (const char* name : {"text.bmp", "cut.bmp"}) {
    EXPECT_EQ(f.LoadError("# 0\r\n* " + std::string(name) + " 0 0 0 0 0 0 A\r\n"),
              "Не удалось загрузить рисунок: " + f.dir.PathOf("pic/" + std::string(name)))
        << name;
  }
  // Keep this last: once fog0.bmp is spoiled, every further load from this folder fails whatever
  // the catalogue says.
  f.dir.Write("pic/fog0.bmp", "not a picture");
  EXPECT_EQ(f.LoadError("# 0\r\n"), "Не удалось загрузить рисунок: " + f.dir.PathOf("pic/fog0.bmp"));
}

// Pictures named as a case-insensitive file system lets authors name them:
// any case, "\" between folders. The name is taken as written when such a
// file exists, else the first match without regard to case in code-unit
// order. A name never reaches outside the pic folder.
TEST(Catalogue, PictureNamesIgnoreCaseAndStayInsideThePicFolder) {
  CatalogueFixture f;
  QDir(QString::fromStdString(f.dir.PathOf("pic"))).mkpath(QStringLiteral("Sub/deeper"));
  f.dir.WritePicture("pic/Sub/x.bmp", Pattern(1, 20));
  f.dir.WritePicture("pic/Sub/deeper/y.bmp", Pattern(1, 28));
  // Three separate files whose sizes 24, 32 and 16 tell which one was opened. This needs a file
  // system that distinguishes case, otherwise they would overwrite one another.
  f.dir.WritePicture("pic/twin.bmp", Pattern(1, 24));
  f.dir.WritePicture("pic/TWIN.bmp", Pattern(1, 32));
  f.dir.WritePicture("pic/Twin.bmp", Pattern(1, 16));
  // A good picture just above pic, so a refusal can only come from the path and not from the file.
  f.dir.WritePicture("outside.bmp", Pattern(1, 24));
  // A full path is refused even though it leads to a picture inside pic.
  const std::string absolute = f.dir.PathOf("pic/a.bmp");
  struct Case {
    std::string name;
    std::string result;  // the picture's size, or the error's beginning
  };
  const std::string refused = "Не удалось загрузить рисунок";
  const Case cases[] = {
      {"a.bmp", "24"},
      {"A.BMP", "24"},
      {"Big.Bmp", "32"},
      {"sub\\x.bmp", "20"},
      {"SUB\\X.BMP", "20"},
      {"sub/x.bmp", "20"},
      {"sub\\DEEPER\\y.BMP", "28"},
      {".\\sub\\\\x.bmp", "20"},
      {"sub\\..\\a.bmp", "24"},  // up and down again, still inside
      {"twin.bmp", "24"},        // as written
      {"Twin.bmp", "16"},        // as written
      {"tWIN.bmp", "32"},        // TWIN.bmp < Twin.bmp < twin.bmp
      {"..\\outside.bmp", refused},
      {"sub/../../outside.bmp", refused},
      {absolute, refused},
      {"\\a.bmp", refused},
      {"C:\\a.bmp", refused},
      {"sub", refused},           // a folder is no picture
      {"x.bmp", refused},         // only in the subfolder
      {"a.bmp.bmp", refused},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      const Catalogue cat = f.Load("# 0\r\n* " + c.name + " 0 0 0 0 0 0 A\r\n");
      got = std::to_string(cat.ObjectTypes.at(0).at(0).size);
    } catch (const GameError& e) {
      got = Utf8FromCp1251(e.what());
    }
    // Only the beginning is compared, because a refusal goes on with the path.
    EXPECT_EQ(got.substr(0, c.result.size()), c.result) << c.name << " gave " << got;
  }
}

// The pic folder, the catalogue and the background pictures written in
// capitals are found too.
TEST(Catalogue, FolderAndFixedNamesIgnoreCase) {
  TempGameDir dir;
  dir.WriteBackgrounds();
  dir.WritePicture("pic/a.bmp", Pattern(2, 24));
  dir.Write("pic/objects.txt", "# 0\r\n* A.bmp 0 0 0 0 0 0 A\r\n");
  QDir root(QString::fromStdString(dir.Path()));
  // These files are renamed while the folder is still called pic, since the paths used here begin
  // with that name.
  for (const char* name : {"wall0.bmp", "water0.bmp", "objects.txt"}) {
    ASSERT_TRUE(root.rename(QStringLiteral("pic/") + QLatin1String(name),
                            QStringLiteral("pic/") + QString::fromLatin1(name).toUpper()));
  }
  ASSERT_TRUE(root.rename(QStringLiteral("pic"), QStringLiteral("Pic")));
  const Catalogue cat = LoadCatalogue(dir.Path());
  ASSERT_EQ(cat.ObjectTypes.size(), 1u);
  EXPECT_EQ(cat.ObjectTypes[0][0].frames, 2);
  EXPECT_EQ(cat.WaterFrames, 4);
}

TEST(Catalogue, GarbageNeverCrashes) {
  CatalogueFixture f;
  std::string garbage;
  // 7919 is odd, so each run of 256 steps yields every byte value once, zero and control bytes
  // included.
  for (int i = 0; i < 5000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  f.LoadError(garbage);                           // any result, no crash
  EXPECT_EQ(f.LoadError("# 0\r\n*"), "no error");  // the file ends right after '*'
  EXPECT_EQ(f.LoadError("# 0\r\n* " + std::string(10 << 20, 'a')),  // a 10 MB picture name
            "Ошибка в файле objects.txt, строка 2: файл обрывается посреди строки");
}

TEST(Catalogue, ShippedCatalogueGivesEveryGroupTheRulesUse) {
  const auto cat = test::ShippedCatalogue();
  // Stops the test here if groups are missing, as the loops below index ObjectTypes directly up to
  // 35.
  ASSERT_GE(cat->ObjectTypes.size(), 36u);
  const struct {
    int group, kinds;
  } needed[] = {{0, 4},  {1, 5},  {2, 7},  {4, 5},  {5, 7},  {12, 10}, {13, 1}, {20, 1},
                {21, 1}, {22, 1}, {23, 1}, {26, 11}, {29, 7}, {30, 7}};
  for (const auto& n : needed) {
    EXPECT_GE(KindCount(*cat, n.group), n.kinds) << "group " << n.group;
  }
  for (int g = 0; g < 36; ++g) {
    EXPECT_GE(KindCount(*cat, g), 1) << "group " << g;
    for (const TMazeType& t : cat->ObjectTypes[g]) {
      EXPECT_FALSE(t.name.empty()) << "group " << g;
      EXPECT_GE(t.frames, 1) << t.picture;
    }
  }
  // One frame is enough for other groups, but the pictures of these two must have at least two.
  for (const TMazeType& t : cat->ObjectTypes[GroupSwitch]) EXPECT_GE(t.frames, 2) << t.picture;
  for (const TMazeType& t : cat->ObjectTypes[GroupBlast]) EXPECT_GE(t.frames, 2) << t.picture;
}

}  // namespace
}  // namespace quorvex
