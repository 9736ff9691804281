/*
 * Loads campaign texts with LoadCampaign and checks what the game then holds: maps, levels, cells,
 * objects, start points, digests and error messages. Most tests go through CampaignFixture, which
 * writes a text to a temporary folder, points the game's CampaignPath at it and loads it. The
 * levels keep only the head of an object chain, so the objects themselves are read out of the
 * game's object store. Later tests turn to script files, replaced campaigns, malformed input and,
 * last, the campaigns in the built game folder.
 */
#include <gtest/gtest.h>

#include "core/game/create.h"
#include "core/rules/start.h"
#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/groups.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::TempGameDir;
using test::W;

// A game instance over the shipped catalogue that loads campaign texts
// written into a temporary folder.
struct CampaignFixture {
  TempGameDir dir;
  // Declared before game because game's initializer uses it; members are built in the order of
  // their declaration.
  HeadlessHost host;
  Game game{std::make_shared<const Catalogue>(), host};

  CampaignFixture() { game.GameDir = dir.Path(); }

  // Can be called again on the same fixture, and the game then loads the new text over the old
  // one. Without a script nothing is written for it, but nothing is removed either: a script from
  // an earlier call stays in the folder and is there for the next load.
  void Load(const std::string& text, const std::string* script = nullptr) {
    dir.Write("map/c.mmc", text);
    if (script != nullptr) dir.Write("map/c.mmc.txt", *script);
    game.CampaignPath = dir.PathOf("map/c.mmc");
    LoadCampaign(game);
  }

  // Gives the message as UTF-8, so that it compares directly with the literals in the tests. Only
  // a GameError becomes a message; another kind of exception leaves this method and fails the
  // test.
  std::string LoadError(const std::string& text) {
    try {
      Load(text);
    } catch (const GameError& e) {
      return Utf8FromCp1251(e.what());
    }
    return "no error";
  }

  // Walks the level's chain from its head, so the result is in chain order. The pointers belong to
  // the game's object store and must not be used after another load, which throws the old objects
  // away. A map or level index out of range throws from at().
  std::vector<const TMazeObject*> Objects(int map, int level) {
    std::vector<const TMazeObject*> out;
    ForEachInChain(game.objects, game.Maps.at(map).levels.at(level).objects,
                   [&](TMazeObject& o) { out.push_back(&o); });
    return out;
  }
};

// A header runs up to its "~": the first line is the name and the rest the description, with inner
// line breaks kept and none at the end. The "$" closes a map, so "Second" is read as a new header.
// "Third" stands after the empty header and is never reached.
TEST(Campaign, HeaderGivesNameAndDescription) {
  CampaignFixture f;
  f.Load("A\r\nB\r\nC~\r\n#\r\n$\r\nSecond~\r\n$\r\n~\r\nThird~\r\n");
  ASSERT_EQ(f.game.Maps.size(), 2u);  // the "~" header ends the campaign
  EXPECT_EQ(f.game.Maps[0].name, "A");
  EXPECT_EQ(f.game.Maps[0].description, "B\r\nC");
  EXPECT_EQ(f.game.Maps[0].level_count(), 1);
  EXPECT_EQ(f.game.Maps[1].name, "Second");
  EXPECT_EQ(f.game.Maps[1].description, "");
}

// An empty header at the very start, with or without a line end, and an empty file are both valid:
// the load throws nothing and leaves no maps.
TEST(Campaign, EmptyCampaigns) {
  for (const char* text : {"~\r\n", "~", ""}) {
    CampaignFixture f;
    f.Load(text);
    EXPECT_TRUE(f.game.Maps.empty()) << text;
  }
}

TEST(Campaign, CellDigits) {
  struct Case {
    std::string digits;
    std::vector<uint32_t> firstRow;  // cells (1..n, 1)
  };
  // Two digits make one cell, the first being the high half of the low byte: "1F" gives 0x1F under
  // the floor colour 0xC0C0C0. A cell that was read as "00" is therefore 0xC0C0C000, while a cell
  // the text never reached stays 0. A character that is no digit counts as 0 but still takes its
  // place in the pair, so "zz11" fills two cells.
  const Case cases[] = {
      {"00", {0xC0C0C000u, 0}},                 // no flags, silver floor
      {"1f", {0xC0C0C010u}},                    // lower-case f counts as 0
      {"1F", {0xC0C0C01Fu}},
      {"0102030405", {0xC0C0C001u, 0xC0C0C002u, 0xC0C0C003u, 0xC0C0C004u, 0xC0C0C005u, 0}},
      {"01020", {0xC0C0C001u, 0xC0C0C002u, 0}},  // an odd digit is left over
      {"zz11", {0xC0C0C000u, 0xC0C0C011u}},
  };
  for (const Case& c : cases) {
    CampaignFixture f;
    f.Load("Map~\r\n#\r\nM " + c.digits + "~\r\n");
    const TMazeLevel& level = f.game.Maps[0].levels[0];
    for (size_t i = 0; i < c.firstRow.size(); ++i) {
      EXPECT_EQ(CellAt(level, static_cast<int>(i) + 1, 1), c.firstRow[i])
          << c.digits << " cell " << i + 1;
    }
    // None of the texts fills a whole row, so the second row must be untouched.
    EXPECT_EQ(CellAt(level, 1, 2), 0u) << c.digits;
  }
}

TEST(Campaign, CellsRunRowByRow) {
  std::string digits;
  // Rows are 39 cells wide, so pair index j lands at x = j % 39 + 1, y = j / 39 + 1. Index 39
  // gives (1, 2) and index 896 = 22 * 39 + 38 gives (39, 23), the last cell. The five pairs beyond
  // CellCount check that surplus text is not written anywhere in the level.
  for (int j = 0; j < CellCount + 5; ++j) digits += (j == 39 ? "01" : (j == 896 ? "10" : "02"));
  CampaignFixture f;
  f.Load("Map~\r\n#\r\nM " + digits + "~\r\n");
  const TMazeLevel& level = f.game.Maps[0].levels[0];
  EXPECT_EQ(CellAt(level, 1, 2), 0xC0C0C001u);   // the 40th pair opens row 2
  EXPECT_EQ(CellAt(level, 39, 23), 0xC0C0C010u);  // the 897th pair; the rest is ignored
  EXPECT_EQ(CellAt(level, 39, 1), 0xC0C0C002u);
}

TEST(Campaign, LinesBreakInsideCellTextAreData) {
  CampaignFixture f;
  f.Load("Map~\r\n#\r\nM 01\r\n02~\r\n");
  const TMazeLevel& level = f.game.Maps[0].levels[0];
  EXPECT_EQ(CellAt(level, 1, 1), 0xC0C0C001u);
  EXPECT_EQ(CellAt(level, 2, 1), 0xC0C0C000u);  // CR LF read as a pair of non-digits
  EXPECT_EQ(CellAt(level, 3, 1), 0xC0C0C002u);
}

TEST(Campaign, ObjectsAndStartPoints) {
  CampaignFixture f;
  // An O line holds group, subtype, x, y and six more integers, then an optional command up to the
  // line's end. The first S line stands before any "#" and names level 1, which opens only later:
  // a start point may refer forward within its map.
  f.Load(W("Карта~\r\n"
           "S 1 1 3 4\r\n"
           "#\r\n"
           "N Первый зал\r\n"
           "O 5 2 3 4 10 0 0 0 0 0\r\n"
           "O 0 1 5 5 0 0 0 0 0 0 msg 'Привет';\r\n"
           "O 12 3 6 6 0 6 10 0 0 0\r\n"
           "O 7 0 -7 8\r\n 9 -1 2 3 4 5\r\n"
           "#N Второй\r\n"
           "O 9 0 1 1 1 1 1 1 1 1\r\n"
           "S 0 0 7 8\r\n"
           "$ the end\r\n"));
  ASSERT_EQ(f.game.Maps.size(), 1u);
  const TMazeMaps& map = f.game.Maps[0];
  EXPECT_EQ(map.name, W("Карта"));
  ASSERT_EQ(map.level_count(), 2);
  EXPECT_EQ(map.levels[0].name, W("Первый зал"));
  EXPECT_EQ(map.levels[1].name, W("Второй"));  // "#N": the # line's next character is a command

  const auto objects = f.Objects(0, 0);
  ASSERT_EQ(objects.size(), 4u);  // chain order is file order
  EXPECT_EQ(objects[0]->t, GroupAmmo);
  EXPECT_EQ(objects[0]->v0, 10);
  EXPECT_EQ(objects[0]->cmd, "");
  EXPECT_EQ(objects[1]->t, GroupMonster);  // group 0 cannot be placed
  EXPECT_EQ(objects[1]->cmd, W("msg 'Привет';"));
  EXPECT_EQ(objects[2]->t, GroupObstacle);
  // For this obstacle the second and third of the six integers, 6 and 10, arrive in act and wait.
  EXPECT_EQ(objects[2]->act, 6);  // a trap's initial phase
  EXPECT_EQ(objects[2]->wait, 10);
  EXPECT_EQ(objects[3]->x, -7);  // integers may span lines and be negative
  EXPECT_EQ(objects[3]->v0, 9);
  EXPECT_EQ(objects[3]->v1, -1);
  EXPECT_EQ(objects[3]->v5, 5);
  for (const TMazeObject* o : objects) {
    EXPECT_EQ(o->mp, 0);
    EXPECT_EQ(o->lv, 0);
  }
  const auto second = f.Objects(0, 1);
  ASSERT_EQ(second.size(), 1u);
  // The chain belongs to the level, and lv repeats the level's index, so the two have to agree.
  EXPECT_EQ(second[0]->lv, 1);

  ASSERT_EQ(map.starts.size(), 2u);
  EXPECT_EQ(map.starts[0].side, 1);
  EXPECT_EQ(map.starts[0].level, 1);
  EXPECT_EQ(map.starts[0].x, 3);
  EXPECT_EQ(map.starts[0].y, 4);
  EXPECT_EQ(map.starts[1].side, 0);
  EXPECT_EQ(map.starts[1].used, 0);
}

// Everything the reader made of a campaign, one line per map, level, object
// and start point, so that two loads can be compared and a difference shown.
std::string Describe(CampaignFixture& f) {
  std::string out;
  for (size_t m = 0; m < f.game.Maps.size(); ++m) {
    const TMazeMaps& map = f.game.Maps[m];
    out += "map '" + map.name + "' '" + map.description + "'\n";
    for (size_t l = 0; l < map.levels.size(); ++l) {
      const TMazeLevel& level = map.levels[l];
      out += " level '" + level.name + "' cells";
      // Only the low byte is printed, without the floor colour, so "01" shows as 1. A cell read as
      // "00" and one never read both show as 0 here.
      for (int x = 1; x <= 4; ++x) out += " " + std::to_string(CellAt(level, x, 1) & 0xFF);
      out += "\n";
      for (const TMazeObject* o : f.Objects(static_cast<int>(m), static_cast<int>(l))) {
        out += "  O " + std::to_string(o->t) + " " + std::to_string(o->s) + " " +
               std::to_string(o->x) + " " + std::to_string(o->y) + " '" + o->cmd + "'\n";
      }
    }
    for (const TStartPoint& s : map.starts) {
      out += " S " + std::to_string(s.side) + " " + std::to_string(s.level) + " " +
             std::to_string(s.x) + " " + std::to_string(s.y) + "\n";
    }
  }
  return out;
}

// A campaign saved with LF alone reads exactly as the same campaign with CR LF:
// no line is lost after a bare `#`, after a start point or after a blank line.
TEST(Campaign, LfLineEndsReadLikeCrLf) {
  struct Case {
    const char* what;
    std::string crlf;
    const char* expected;
  };
  // Both forms are held against one written-out result and not just against each other, so a
  // mistake common to both would still show.
  const Case cases[] = {
      {"cells after a bare #", "Map~\r\n#\r\nM 0102~\r\n", "map 'Map' ''\n level '' cells 1 2 0 0\n"},
      {"first object after a bare #", "Map~\r\n#\r\nO 5 0 1 1 0 0 0 0 0 0\r\n#\r\n#\r\nN Third\r\n",
       "map 'Map' ''\n level '' cells 0 0 0 0\n  O 5 0 1 1 ''\n level '' cells 0 0 0 0\n"
       " level 'Third' cells 0 0 0 0\n"},
      {"object after a start point", "Map~\r\n#\r\nS 1 0 2 3\r\nO 7 1 2 2 0 0 0 0 0 0 msg 'x';\r\n",
       "map 'Map' ''\n level '' cells 0 0 0 0\n  O 7 1 2 2 'msg 'x';'\n S 1 0 2 3\n"},
      {"object after a blank line", "Map\r\nAbout~\r\n#\r\nN Hall\r\n\r\nO 5 0 3 3 0 0 0 0 0 0\r\n$\r\nNext~\r\n#\r\n",
       "map 'Map' 'About'\n level 'Hall' cells 0 0 0 0\n  O 5 0 3 3 ''\nmap 'Next' ''\n level '' cells 0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    std::string lf = c.crlf;
    // Erases only the CR of each pair, which leaves the LF in place; the search ends once no CR LF
    // remains.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    CampaignFixture withCrLf;
    withCrLf.Load(c.crlf);
    EXPECT_EQ(Describe(withCrLf), c.expected) << c.what << " (CR LF)";
    CampaignFixture withLf;
    withLf.Load(lf);
    EXPECT_EQ(Describe(withLf), c.expected) << c.what << " (LF)";
  }
}

// Level indices start again at 0 in each map. The object sits in the second level of the second
// map, so an index carried over from the first map or never set would show up as a wrong mp or lv.
TEST(Campaign, ObjectsKeepTheirMapIndex) {
  CampaignFixture f;
  f.Load("One~\r\n#\r\nO 5 0 1 1 0 0 0 0 0 0\r\n$\r\nTwo~\r\n#\r\n#\r\nO 5 0 2 2 0 0 0 0 0 0\r\n$\r\n");
  const auto objects = f.Objects(1, 1);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->mp, 1);
  EXPECT_EQ(objects[0]->lv, 1);
}

TEST(Campaign, ScriptFileAndDigests) {
  CampaignFixture f;
  const std::string campaign = "Map~\r\n#\r\n";
  f.Load(campaign);
  // With no script file the digest keeps its default value, which is how a missing script can be
  // told from a loaded one.
  EXPECT_EQ(f.game.ScriptDigest, Digest{});
  EXPECT_EQ(f.game.script.ScriptText, "");
  const Digest first = f.game.CampaignDigest;
  EXPECT_EQ(first, Md5Of(campaign));
  f.Load(campaign);
  EXPECT_EQ(f.game.CampaignDigest, first);

  // The digest is taken over the file's bytes as written, while ScriptText gets CR LF after each
  // line, the unfinished last one included. This load comes last because the script then stays in
  // the folder.
  const std::string script = "msg 'a';\nmsg 'b';\r\nmsg 'c';";
  f.Load(campaign, &script);
  EXPECT_EQ(f.game.ScriptDigest, Md5Of(script));
  EXPECT_EQ(f.game.script.ScriptText, "msg 'a';\r\nmsg 'b';\r\nmsg 'c';\r\n");
  EXPECT_NE(f.game.ScriptDigest, Digest{});
}

// A campaign and its script written where case does not count: the file as
// written when it exists, else the first match without regard to case.
TEST(Campaign, CampaignAndScriptNamesIgnoreCase) {
  struct Case {
    const char* campaignFile;
    const char* scriptFile;
    const char* opened;  // the path the game was given
  };
  const Case cases[] = {
      {"map/Quest.mmc", "map/QUEST.MMC.TXT", "map/Quest.mmc"},
      {"map/Quest.mmc", "map/quest.mmc.txt", "map/Quest.mmc"},
      {"map/QUEST.MMC", "map/Quest.mmc.Txt", "map/quest.mmc"},
  };
  for (const Case& c : cases) {
    CampaignFixture f;
    const std::string campaign = "Map~\r\n#\r\nO 5 0 1 1 0 0 0 0 0 0\r\n";
    const std::string script = "msg 'found';\r\n";
    f.dir.Write(c.campaignFile, campaign);
    f.dir.Write(c.scriptFile, script);
    // Set by hand, since Load would write and open its own fixed name. In the third case the path
    // given matches the file on disk only when case is ignored.
    f.game.CampaignPath = f.dir.PathOf(c.opened);
    ASSERT_NO_THROW(LoadCampaign(f.game)) << c.opened;
    EXPECT_EQ(f.Objects(0, 0).size(), 1u) << c.opened;
    EXPECT_EQ(f.game.CampaignDigest, Md5Of(campaign)) << c.opened;
    EXPECT_EQ(f.game.script.ScriptText, script) << c.scriptFile;
    EXPECT_EQ(f.game.ScriptDigest, Md5Of(script)) << c.scriptFile;
  }

  // Two scripts whose names differ only in case: the one named as the
  // campaign wins, else the first in code-unit order.
  CampaignFixture f;
  // "M" (0x4D) sorts before "m" (0x6D), so c.MMC.txt is the first match. The two names are
  // separate files only where the file system tells case apart.
  f.dir.Write("map/c.MMC.txt", "msg 'upper';\r\n");
  f.dir.Write("map/c.mmc.TXT", "msg 'lower';\r\n");
  f.Load("Map~\r\n");
  EXPECT_EQ(f.game.script.ScriptText, "msg 'upper';\r\n");
  f.dir.Write("map/c.mmc.txt", "msg 'exact';\r\n");
  f.Load("Map~\r\n");
  EXPECT_EQ(f.game.script.ScriptText, "msg 'exact';\r\n");
}

TEST(Campaign, LoadThrowsAwayThePreviousCampaign) {
  CampaignFixture f;
  f.Load("Map~\r\n#\r\nO 5 0 1 1 0 0 0 0 0 0\r\n");
  auto player = std::make_unique<TPlayer>();
  player->name = "Ann";
  // LocalPlayer is a plain pointer to a player that Players owns. Moving the unique_ptr does not
  // move the player, so the pointer stays good until the load clears both.
  f.game.LocalPlayer = player.get();
  f.game.Players.push_back(std::move(player));
  f.game.TickCount = 99;
  const ObjRef old = f.game.Maps[0].levels[0].objects;
  f.Load("Other~\r\n");
  EXPECT_TRUE(f.game.Players.empty());
  EXPECT_EQ(f.game.LocalPlayer, nullptr);
  EXPECT_EQ(f.game.TickCount, 0);
  // A reference kept from the old campaign must resolve to null and not to a stale object.
  EXPECT_EQ(f.game.objects.Get(old), nullptr);
  // the game that ended left its results in the log
  EXPECT_NE(f.game.log.text.find("[0] Ann - 0+0"), std::string::npos);
}

TEST(Campaign, BadFilesGiveClearMessages) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"Map~\r\nM 01~\r\n", "Ошибка в файле кампании, строка 2: строка M стоит до первой строки # карты"},
      {"Map~\r\n#\r\n$\r\nB~\r\nN x\r\n",
       "Ошибка в файле кампании, строка 5: строка N стоит до первой строки # карты"},
      {"Map~\r\nO 1 0 1 1 0 0 0 0 0 0\r\n",
       "Ошибка в файле кампании, строка 2: строка O стоит до первой строки # карты"},
      {"Map~\r\nS 1 0 2 2\r\n#\r\nS 1 1 2 2\r\n$\r\n",
       "Ошибка в файле кампании, строка 4: точка старта указывает на уровень 1, которого нет в карте"},
      {"Map~\r\n#\r\nO 1 0 x 1 0 0 0 0 0 0\r\n",
       "Ошибка в файле кампании, строка 3: ожидалось целое число"},
      {"Map~\r\n#\r\nO 1 0 1 1 0 0 0 0 99999999999 0\r\n",
       "Ошибка в файле кампании, строка 3: ожидалось целое число"},
      {"Map~\r\n#\r\nO 1 0 1 1 0\r\n",  // truncated: the file ends inside an object line
       "Ошибка в файле кампании, строка 3: файл обрывается посреди строки"},
      {"Map~\r\n#\r\nS 1 0 2\r\n$\r\n",
       "Ошибка в файле кампании, строка 4: ожидалось целое число"},
  };
  for (const Case& c : cases) {
    CampaignFixture f;
    EXPECT_EQ(f.LoadError(c.text), c.message) << c.text;
  }

  CampaignFixture f;
  // The path is set directly because Load would create the file.
  f.game.CampaignPath = f.dir.PathOf("map/none.mmc");
  try {
    LoadCampaign(f.game);
    FAIL() << "loaded a missing file";
  } catch (const GameError& e) {
    EXPECT_EQ(Utf8FromCp1251(e.what()), "Не удается открыть файл: " + f.game.CampaignPath);
  }
}

TEST(Campaign, HostileFilesNeverCrash) {
  std::string binary;
  // A fixed formula in place of a random source gives the same bytes on each run, so a failure can
  // be repeated. The product is unsigned and wraps without undefined behaviour.
  for (int i = 0; i < 200000; ++i) binary.push_back(static_cast<char>((i * 2654435761u) >> 13));
  const std::string cases[] = {
      binary,
      "Map~\r\n#\r\nN " + std::string(10 << 20, 'x') + "\r\n",            // a 10 MB line
      "Map~\r\n#\r\nM " + std::string((10 << 20) + 1, '1') + "~\r\n",     // odd and huge
      "Map~\r\n" + std::string(100000, '#'),                               // too many levels
      "Map~\r\n#\r\nO",
      "Map~\r\n#\r\nM 0101",                                               // cut in a cell text
      std::string(1 << 20, '~'),
  };
  for (const std::string& text : cases) {
    CampaignFixture f;
    f.LoadError(text);  // a message or a load, never a crash (checked by the sanitizer build)
  }
  CampaignFixture f;
  EXPECT_EQ(f.LoadError("Map~\r\n" + std::string(20000, '#')),
            "Ошибка в файле кампании, строка 2: слишком много уровней в карте");
  EXPECT_EQ(f.LoadError("Map~\r\n#\r\nN " + std::string(10 << 20, 'x') + "\r\n"), "no error");
  // The name is kept whole, all 10485760 characters.
  EXPECT_EQ(f.game.Maps[0].levels[0].name.size(), size_t{10 << 20});
}

TEST(Campaign, ShippedCampaignsLoad) {
  HeadlessHost host;
  Game game(test::ShippedCatalogue(), host);
  game.GameDir = test::BuiltGameDir();
  const QDir maps(QString::fromStdString(test::BuiltGameDir() + "/map"));
  const QStringList files = maps.entryList({QStringLiteral("*.mmc")}, QDir::Files);
  // Without this check an empty folder would let the loop below pass with nothing tested.
  ASSERT_FALSE(files.isEmpty());
  for (const QString& file : files) {
    game.CampaignPath = maps.filePath(file).toStdString();
    ASSERT_NO_THROW(LoadCampaign(game)) << file.toStdString();
    ASSERT_FALSE(game.Maps.empty()) << file.toStdString();
    for (const TMazeMaps& map : game.Maps) {
      EXPECT_FALSE(map.starts.empty()) << file.toStdString();
      for (const TMazeLevel& level : map.levels) {
        ForEachInChain(game.objects, level.objects, [&](TMazeObject& o) {
          // Each placed object needs a catalogue entry for its group and subtype, which is why
          // this test uses the shipped catalogue.
          EXPECT_NE(FindType(*game.catalogue, o.t, o.s), nullptr)
              << file.toStdString() << ": object " << o.t << "/" << o.s << " at " << o.x << ","
              << o.y;
        });
      }
    }
    // Checked for each file in the folder, so a campaign added there needs a script beside it.
    EXPECT_NE(game.ScriptDigest, Digest{}) << "the first campaign brings a script";
  }
}

}  // namespace
}  // namespace quorvex
