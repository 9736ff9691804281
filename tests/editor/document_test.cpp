// The editor's campaign document: files open and save byte for byte, files
// the game refuses are refused with its message, and every change undoes
// back to the same bytes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>

#include <string>
#include <vector>

#include "core/world/errors.h"
#include "core/world/text.h"
#include "tests/support/fixtures.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/structure_edits.h"
#include "ui/editor/text_checks.h"

namespace quorvex::editor {
namespace {

using test::W;

// A file that cannot be opened gives a marker text with its path instead of bytes, so a comparison
// with expected content fails and names the file. An empty file gives an empty string, which keeps
// the two cases apart.
std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing " + path.toStdString() + ">";
  const QByteArray raw = file.readAll();
  return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

// The ASSERT needs a void function and, when it fails, leaves only this helper: the calling test
// is marked failed but runs on. The file closes when the QFile goes out of scope, so a caller can
// read or load the bytes straight after the call.
void WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The path is joined from adjacent string literals at compile time, so the fixtures macro must
// expand to a string literal and not to a variable.
QString ShippedFolder() { return QStringLiteral(QUORVEX_TEST_FIXTURES "/../../assets/map"); }

// The folder's campaigns come sorted by name, which keeps the order of failures the same between
// runs. The golden campaign lies in another folder and is added by its own path.
std::vector<QString> ShippedCampaigns() {
  std::vector<QString> paths;
  const QDir shipped(ShippedFolder());
  for (const QString& name : shipped.entryList({QStringLiteral("*.mmc")}, QDir::Files, QDir::Name)) {
    paths.push_back(shipped.filePath(name));
  }
  paths.push_back(QStringLiteral(QUORVEX_TEST_FIXTURES "/golden/first.mmc"));
  return paths;
}

TEST(CampaignDocument, EveryShippedCampaignOpensAndSavesByteIdentical) {
  const std::vector<QString> campaigns = ShippedCampaigns();
  ASSERT_FALSE(campaigns.empty());
  for (const QString& path : campaigns) {
    SCOPED_TRACE(path.toStdString());
    const std::string bytes = ReadBytes(path);
    // The script's name is the campaign's whole file name with .txt added: first.mmc goes with
    // first.mmc.txt. A missing script would give a marker with the source path, which can't equal
    // what is read from the saved copy, so each campaign here needs a script beside it.
    const std::string script = ReadBytes(path + ".txt");
    // The usual form is the form the shipped files are written in.
    EXPECT_EQ(WriteCampaignData(ReadCampaignData(bytes)), bytes);

    CampaignDocument doc;
    doc.Load(path);
    EXPECT_FALSE(doc.IsModified());
    QTemporaryDir out;
    // Saving into a temporary folder of its own leaves the source files untouched, and the folder
    // goes away at the end of each round.
    const QString saved = out.filePath(QFileInfo(path).fileName());
    doc.Save(saved);
    EXPECT_EQ(ReadBytes(saved), bytes);
    EXPECT_EQ(ReadBytes(saved + ".txt"), script);
  }
}

// Files the game reads although they are not in the usual form: unchanged,
// they are written back as they were; changed and changed back, too.
TEST(CampaignDocument, FilesInOtherFormsSurviveOpenSaveAndUndo) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The cell text takes two characters for each cell of a level, hence twice CellCount.
  const std::string cells = std::string(2 * CellCount, '0');
  const std::vector<Case> cases = {
      {"LF line ends", "Map\nabout it~\n#\nN Hall\nO 7 0 3 3 5 0 0 0 0 0\nS 0 0 2 2\n$\n"},
      {"odd blanks", "Map~\r\n#\r\nO  7 0\t3 3 5 0 0 0 0  0\r\nS 0 0   2 2\r\n$\r\n"},
      {"stray lines and an end mark", "Map~\r\n; note\r\n#\r\nX junk\r\nS 0 0 2 2\r\n$\r\n~\r\n"},
      {"lower-case cells", "Map~\r\n#\r\nM " + std::string(2 * CellCount, 'a') + "~\r\nS 0 0 2 2\r\n$\r\n"},
      {"no end of map", "Map~\r\n#\r\nM " + cells + "~\r\nS 0 0 2 2"},
      {"a level without cells", "Map~\r\n#\r\nN Dark\r\nS 0 0 2 2\r\n$\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("odd.mmc"));
    WriteBytes(path, c.bytes);
    CampaignDocument doc;
    doc.Load(path);
    doc.Save(path);
    EXPECT_EQ(ReadBytes(path), c.bytes);

    // The starts are copied, changed and handed back through EditStarts, so that the change lands
    // on the undo stack. Each case has an S line, which makes starts[0] valid, and none of those
    // lines holds a 5, so the edit is a real change.
    std::vector<EdStart> starts = doc.data().maps[0].starts;
    starts[0].x = 5;
    ASSERT_TRUE(EditStarts(doc, 0, starts, QStringLiteral("move")));
    EXPECT_NE(doc.CampaignBytes(), c.bytes);
    // The changed file, in the usual form, reads back as the same campaign.
    EXPECT_EQ(ReadCampaignData(doc.CampaignBytes()), doc.data());
    // Undo has to bring back the odd form itself and not merely the same campaign in the usual
    // form. In the first case, for example, the bytes must again end their lines with a bare LF.
    doc.undoStack().undo();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.CampaignBytes(), c.bytes);
  }
}

TEST(CampaignDocument, RefusesWhatTheGameRefusesWithItsMessage) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"Map~\r\n#\r\nO 7 0 x 3 5 0 0 0 0 0\r\n$\r\n", "Ошибка в файле кампании, строка 3: ожидалось целое число"},
      {"Map~\r\nO 7 0 3 3 5 0 0 0 0 0\r\n$\r\n",
       "Ошибка в файле кампании, строка 2: строка O стоит до первой строки # карты"},
      {"Map~\r\n#\r\n\r\nS 0 4 2 2\r\n$\r\n",
       "Ошибка в файле кампании, строка 4: точка старта указывает на уровень 4, которого нет в карте"},
      {"Map~\r\n#\r\nS 0 0 2", "Ошибка в файле кампании, строка 3: файл обрывается посреди строки"},
  };
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.mmc"));
  const std::string goodBytes = "Good~\r\n#\r\nS 0 0 2 2\r\n$\r\n";
  WriteBytes(good, goodBytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CampaignDocument doc;
    // The document first holds a good campaign, so that a refused load has something to damage.
    // The checks after the catch compare its path and bytes with that campaign.
    doc.Load(good);
    const QString bad = dir.filePath(QStringLiteral("bad.mmc"));
    WriteBytes(bad, c.bytes);
    try {
      doc.Load(bad);
      // ADD_FAILURE records the failure without leaving the test, so the remaining checks and
      // cases still run. An exception of another type is not caught here and fails the whole test.
      ADD_FAILURE() << "loaded";
    } catch (const GameError& e) {
      // The exception carries its text in code page 1251, while the expected strings here are
      // UTF-8, so it is converted before comparing.
      EXPECT_EQ(Utf8FromCp1251(e.what()), c.message);
    }
    // Never half-loaded: the document still holds the good campaign.
    EXPECT_EQ(doc.path(), QFileInfo(good).absoluteFilePath());
    EXPECT_EQ(doc.CampaignBytes(), goodBytes);
  }
  CampaignDocument doc;
  try {
    doc.Load(dir.filePath(QStringLiteral("none.mmc")));
    ADD_FAILURE() << "loaded";
  } catch (const GameError& e) {
    // Searching with rfind from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the rest, which differs from run to run, open.
    EXPECT_EQ(Utf8FromCp1251(e.what()).rfind("Не удается открыть файл: ", 0), 0u) << Utf8FromCp1251(e.what());
  }
}

TEST(CampaignDocument, AFailedSaveKeepsTheDocumentModifiedAndSaysWhere) {
  QTemporaryDir dir;
  CampaignDocument doc;
  // A new document already has a map 0 with a level 0 to rename. The edit makes it modified, which
  // the checks after the failed save rely on.
  ASSERT_TRUE(EditLevelName(doc, 0, 0, "Hall"));
  const QString nowhere = dir.filePath(QStringLiteral("missing/folder/x.mmc"));
  try {
    doc.Save(nowhere);
    ADD_FAILURE() << "saved";
  } catch (const GameError& e) {
    EXPECT_EQ(QStringFromCp1251(e.what()), QString::fromUtf8("Не удается сохранить файл: ") + nowhere);
  }
  EXPECT_TRUE(doc.IsModified());
  // A failed save must not make the document take over the new name: it had no path before and
  // still has none.
  EXPECT_TRUE(doc.path().isEmpty());
  // A save onto an existing file replaces it whole.
  const QString path = dir.filePath(QStringLiteral("x.mmc"));
  // The long filler would show a save that wrote over the start of the old file without cutting it
  // off, since leftover z characters would spoil the comparison of bytes.
  WriteBytes(path, std::string(100000, 'z'));
  doc.Save(path);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(ReadBytes(path), doc.CampaignBytes());
  EXPECT_EQ(ReadCampaignData(ReadBytes(path)), doc.data());
}

// A map's name and description are one text in the file, ended by a line
// whose last character is '~'. The editor's rule for what the header can
// keep must agree with what the game's reader makes of the written file.
TEST(CampaignDocument, TheHeaderRuleAgreesWithTheReader) {
  struct Case {
    const char* name;
    const char* description;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"Name", "", true},
      {"Name~", "", true},                         // the end mark is doubled
      {"~", "", true},
      {"Name~", "About", false},                   // the name's tilde ends the header
      {"Name", "Line 1~\r\nLine 2", false},         // the description stops at line 1
      {"Name", "Line 1\r\nLine 2~", true},          // the last line's tilde is doubled
      {"Name", "Line 1\r\n~\r\nLine 3", false},
      {"Name", "Line 1\r\n", true},
      {"Name", "Line ~1\r\nLine 2", true},         // not the last character
      {"Name", "~ \r\nLine 2", true},               // a blank after the tilde
      {"", "About", true},
      {"", "", false},                             // an empty header ends the campaign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.description);
    EdMap map = NewMap(c.name);
    map.description = c.description;
    // The second map is there to be lost. If the first header is empty or ends too early, the
    // reader may stop or go astray before "After", and comparing the whole campaign shows it.
    CampaignData data{{map, NewMap("After")}};
    // Writing and reading back decides what is really kept. The table's flag, MapHeaderProblem and
    // ReadBackProblem must all agree with that result, so a change to the reader or writer that
    // leaves the rules behind fails here.
    const bool readsBack = ReadCampaignData(WriteCampaignData(data)) == data;
    EXPECT_EQ(readsBack, c.kept);
    EXPECT_EQ(MapHeaderProblem(c.name, c.description).isEmpty(), c.kept)
        << MapHeaderProblem(c.name, c.description).toStdString();
    EXPECT_EQ(ReadBackProblem(data, WriteCampaignData(data)).isEmpty(), c.kept);
  }
}

// A campaign whose file would read back differently is not written: the old
// file stays, the document stays modified, and the message says what would
// be lost.
TEST(CampaignDocument, ACampaignThatWouldReadBackDifferentlyIsNotWritten) {
  struct Case {
    const char* what;
    std::function<void(CampaignData&)> spoil;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a name ending in a tilde, with a description",
       [](CampaignData& d) {
         // With a description below it, the name's closing tilde would end the header and leave
         // "About" outside. The same name with no description is kept, as the header table above
         // shows.
         d.maps[0].name = "Hall~";
         d.maps[0].description = "About";
       },
       "Кампания не сохранена: название или описание карты 1 «Hall~» прочиталось бы из файла иначе. "
       "Название карты не может кончаться знаком «~»"},
      {"a description line ending in a tilde",
       [](CampaignData& d) { d.maps[0].description = "One~\r\nTwo"; },
       "Кампания не сохранена: название или описание карты 1 «Hall» прочиталось бы из файла иначе. "
       "Строка 1 описания карты не может кончаться знаком «~»"},
      {"a header that ends the campaign",
       [](CampaignData& d) { d.maps[0].name.clear(); },
       "Кампания не сохранена: в файле не было бы карты 1 «» и карт после неё."},
      {"a start point on a level the map lacks",
       [](CampaignData& d) { d.maps[1].starts[0].level = 3; },
       "Кампания не сохранена: игра не прочитала бы такой файл. Ошибка в файле кампании, строка "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mmc"));
    CampaignData data{{NewMap("Hall"), NewMap("Yard")}};
    const std::string old = WriteCampaignData(data);
    WriteBytes(path, old);
    CampaignDocument doc;
    doc.Load(path);
    // The copy still equals the loaded campaign at this point, so the spoiled part is the only
    // difference. EditMaps must accept it: the refusal is expected from Save, not from the edit.
    c.spoil(data);
    ASSERT_TRUE(EditMaps(doc, data.maps, QStringLiteral("spoil")));
    try {
      doc.Save(path);
      ADD_FAILURE() << "saved";
    } catch (const GameError& e) {
      const std::string message = Utf8FromCp1251(e.what());
      // Only the beginning is compared, because the last expected message breaks off just before
      // the line number.
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_TRUE(doc.IsModified());
  }
}

// The campaign and its script are saved as a pair: when either file cannot
// be written, neither is replaced.
TEST(CampaignDocument, CampaignAndScriptAreSavedBothOrNeither) {
  struct Case {
    const char* what;
    const char* blocked;  // the file that cannot be written (a folder stands in its place)
  };
  for (const Case& c : {Case{"the script cannot be written", "x.mmc.txt"},
                        Case{"the campaign cannot be written", "x.mmc"}}) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.mmc"));
    const std::string oldCampaign = WriteCampaignData(CampaignData{{NewMap("Old")}});
    const std::string oldScript = "msg 'old';\r\n";
    WriteBytes(path, oldCampaign);
    WriteBytes(path + ".txt", oldScript);
    CampaignDocument doc;
    doc.Load(path);
    // Both the campaign and the script are changed, so a save that replaced just one of the pair
    // would leave new bytes in the other check below.
    ASSERT_TRUE(EditLevelName(doc, 0, 0, "Hall"));
    ASSERT_TRUE(EditScript(doc, "msg 'new';\r\n"));
    // The blocked file is moved aside and a folder takes its name.
    const QString blocked = dir.filePath(QString::fromLatin1(c.blocked));
    // The original is kept under another name so that it can be put back and compared later. A
    // folder in its place stops the write even for a user whom file permissions would not stop.
    ASSERT_TRUE(QFile::rename(blocked, blocked + ".kept"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(c.blocked)));
    try {
      doc.Save(path);
      ADD_FAILURE() << "saved";
    } catch (const GameError& e) {
      // The message must name the file that failed, which in the first case is the script and not
      // the path given to Save.
      EXPECT_EQ(QStringFromCp1251(e.what()), QString::fromUtf8("Не удается сохранить файл: ") + blocked);
    }
    EXPECT_TRUE(doc.IsModified());
    // A folder can be removed this way only while it is empty, so this also fails if the save left
    // something inside it.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QString::fromLatin1(c.blocked)));
    ASSERT_TRUE(QFile::rename(blocked + ".kept", blocked));
    // The blocked file has just been moved back, so the telling check is on the other one: with
    // the script blocked, the campaign must still hold its old bytes, and the other way round.
    EXPECT_EQ(ReadBytes(path), oldCampaign);
    EXPECT_EQ(ReadBytes(path + ".txt"), oldScript);
    // Once both can be written, both are.
    doc.Save(path);
    EXPECT_EQ(ReadBytes(path), doc.CampaignBytes());
    EXPECT_EQ(ReadBytes(path + ".txt"), "msg 'new';\r\n");
    EXPECT_FALSE(doc.IsModified());
  }
}

// Each kind of change, made on the tutorial, undone and redone.
TEST(CampaignDocument, EveryChangeUndoesToTheSameBytesAndRedoesToTheChangedOnes) {
  using Edit = std::function<bool(CampaignDocument&)>;
  struct Case {
    const char* what;
    Edit edit;
  };
  const std::vector<Case> cases = {
      {"cells",
       [](CampaignDocument& d) {
         auto cells = d.data().maps[0].levels[0].cells;
         // Flipping the lowest bit changes the cell whatever its value was, so the edit can't turn
         // out to be no change.
         cells[100] ^= 1;
         return EditCells(d, 0, 0, cells, QStringLiteral("wall"));
       }},
      {"objects",
       [](CampaignDocument& d) {
         auto objects = d.data().maps[0].levels[1].objects;
         // Erasing the first object needs a list that isn't empty, so this case relies on level 1
         // of the tutorial's first map having at least one object.
         objects.erase(objects.begin());
         objects.push_back(EdObject{23, 1, 4, 4, {}, "key;"});
         return EditObjects(d, 0, 1, objects, QStringLiteral("objects"));
       }},
      {"starts",
       [](CampaignDocument& d) { return EditStarts(d, 1, {EdStart{2, 0, 3, 3}}, QStringLiteral("starts")); }},
      {"map texts", [](CampaignDocument& d) { return EditMapText(d, 0, "Name", "Line 1\r\nLine 2"); }},
      {"level name", [](CampaignDocument& d) { return EditLevelName(d, 1, 0, W("Зал")); }},
      {"level moved",
       [](CampaignDocument& d) { return EditMaps(d, WithLevelMoved(d.data().maps, 0, 0, 2), QStringLiteral("m")); }},
      {"level deleted",
       [](CampaignDocument& d) { return EditMaps(d, WithLevelDeleted(d.data().maps, 0, 1), QStringLiteral("d")); }},
      {"map duplicated",
       [](CampaignDocument& d) { return EditMaps(d, WithMapDuplicated(d.data().maps, 0), QStringLiteral("c")); }},
      {"script", [](CampaignDocument& d) { return EditScript(d, d.script() + "msg 'x';\r\n"); }},
  };
  const QString tutorial = ShippedFolder() + QStringLiteral("/tutorial.mmc");
  const std::string original = ReadBytes(tutorial);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CampaignDocument doc;
    doc.Load(tutorial);
    const std::string script = doc.script();
    ASSERT_TRUE(c.edit(doc));
    EXPECT_TRUE(doc.IsModified());
    const std::string changed = doc.CampaignBytes();
    const std::string changedScript = doc.script();
    // The script case leaves the campaign bytes alone, so a difference in either of the two counts
    // as a change.
    EXPECT_TRUE(changed != original || changedScript != script);
    // The stack's count includes commands that have been undone, so undo and redo must leave it as
    // it is. A different count at the end would mean that one of them had pushed a new command.
    const int depth = doc.undoStack().count();
    doc.undoStack().undo();
    EXPECT_EQ(doc.CampaignBytes(), original);
    EXPECT_EQ(doc.script(), script);
    EXPECT_FALSE(doc.IsModified());
    doc.undoStack().redo();
    EXPECT_EQ(doc.CampaignBytes(), changed);
    EXPECT_EQ(doc.script(), changedScript);
    EXPECT_EQ(doc.undoStack().count(), depth);
  }
}

// Levels that move or go take their start points and the passages into them along.
TEST(StructureEdits, StartPointsAndPassagesFollowTheirLevels) {
  // Object 0 of each level is a passage to a numbered level, held in v[0], and object 1 is one
  // with the relative target -2. The checks below rely on this order.
  auto level = [](int passageTo) {
    EdLevel l = NewLevel();
    l.objects.push_back(EdObject{PassageGroup, 0, 5, 5, {passageTo, 3, 3, 0, 0, 0}, ""});
    l.objects.push_back(EdObject{PassageGroup, 0, 6, 5, {-2, 3, 3, 0, 0, 0}, ""});  // "the next": kept
    return l;
  };
  EdMap map;
  // The passages form a ring, 0 to 1 to 2 to 0, and there is one start on each level, so a wrong
  // renumbering shows in the lists.
  map.levels = {level(1), level(2), level(0)};
  map.starts = {EdStart{0, 0, 2, 2}, EdStart{1, 1, 2, 2}, EdStart{2, 2, 2, 2}};
  struct Case {
    const char* what;
    std::vector<EdMap> result;
    std::vector<int> passages;  // first passage's target on each level
    std::vector<int> startLevels;
  };
  const std::vector<EdMap> maps{map};
  // Moving level 0 to the end gives the order old 1, 2, 0, so old 0, 1, 2 become 2, 0, 1. The
  // passages, read in the new order, led to 2, 0, 1 and now lead to 1, 2, 0. Deleting level 1
  // drops its start, and the passage into it gets 3, beyond the two levels left. A copy of level 0
  // goes in at 1, so old 1 and 2 become 2 and 3, and the copy keeps the same target as its source.
  const std::vector<Case> cases = {
      {"level 0 moved to the end", WithLevelMoved(maps, 0, 0, 2), {1, 2, 0}, {2, 0, 1}},
      {"level 2 moved to the front", WithLevelMoved(maps, 0, 2, 0), {1, 2, 0}, {1, 2, 0}},
      {"level 1 deleted", WithLevelDeleted(maps, 0, 1), {3, 0}, {0, 1}},
      {"level 0 duplicated", WithLevelDuplicated(maps, 0, 0), {2, 2, 3, 0}, {0, 2, 3}},
      {"a level added in front", WithLevelAdded(maps, 0, 0, NewLevel()), {-99, 2, 3, 1}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EdMap& m = c.result.at(0);
    std::vector<int> passages, startLevels;
    for (const EdLevel& l : m.levels) {
      // A level without objects, such as the newly added one, is marked with -99, which is no
      // target in this test. It keeps the list in step with the levels.
      passages.push_back(l.objects.empty() ? -99 : l.objects[0].v[0]);
      if (!l.objects.empty()) {
        EXPECT_EQ(l.objects[1].v[0], -2);
      }
    }
    // The starts are gathered in the map's own order, so the comparison also catches starts that
    // were reordered or wrongly kept.
    for (const EdStart& s : m.starts) startLevels.push_back(s.level);
    EXPECT_EQ(passages, c.passages);
    EXPECT_EQ(startLevels, c.startLevels);
  }
}

}  // namespace
}  // namespace quorvex::editor
