// What every group's fields mean: the table itself (its defaults fit its
// ranges and lists), the authors' guide printing the same table, and the
// inspector showing it, choosing from its lists and picking targets on the
// level, all through the editor window's own widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "core/world/catalogue.h"
#include "core/world/groups.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/field_meanings.h"
#include "ui/editor/object_fields_panel.h"
#include "ui/editor/structure_panel.h"
#include "ui/editor/validation.h"

namespace quorvex::editor::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(FieldMeanings, EveryDefaultIsAValueItsFieldTakes) {
  const Catalogue& catalogue = *ShippedCatalogue();
  for (const FieldMeaning& m : FieldMeanings()) {
    const std::string where = std::to_string(m.group) + " " + FieldCode(m.field).toStdString();
    EXPECT_TRUE(CampaignCanPlace(m.group) && m.group != GroupShot && m.group != GroupReadyMarker) << where;
    EXPECT_FALSE(QString::fromUtf8(m.label).isEmpty()) << where;
    EXPECT_FALSE(QString::fromUtf8(m.explain).isEmpty()) << where;
    bool listed = !ChoiceLabel(m, m.fallback).isEmpty();
    switch (m.type) {
      case FieldType::Number:
        EXPECT_LE(m.min, m.max) << where;
        EXPECT_TRUE(listed || (m.fallback >= m.min && m.fallback <= m.max)) << where;
        break;
      case FieldType::Flag:
      case FieldType::Choice:
        EXPECT_TRUE(listed) << where;
        break;
      case FieldType::KindOf:
        ASSERT_GT(KindCount(catalogue, m.kinds), 0) << where;
        EXPECT_TRUE(listed || (m.fallback >= 0 && m.fallback < KindCount(catalogue, m.kinds))) << where;
        break;
      case FieldType::CellX:
        EXPECT_TRUE(listed || (m.fallback >= 1 && m.fallback <= LevelWidth)) << where;
        break;
      case FieldType::CellY:
        EXPECT_TRUE(listed || (m.fallback >= 1 && m.fallback <= LevelHeight)) << where;
        break;
      case FieldType::Level:
        EXPECT_TRUE(listed || m.fallback >= 0) << where;
        break;
      case FieldType::Game:
        EXPECT_TRUE(m.field == Field::Dir || m.field == Field::W) << where;
        break;
    }
    // A cell's column is followed by its row, as the pick writes them.
    if (m.type == FieldType::CellX) {
      const FieldMeaning* row = FindFieldMeaning(m.group, static_cast<Field>(static_cast<int>(m.field) + 1));
      ASSERT_NE(row, nullptr) << where;
      EXPECT_EQ(row->type, FieldType::CellY) << where;
    }
    // The fields the campaign file holds are never listed as the game's own.
    EXPECT_EQ(m.type == FieldType::Game, m.field == Field::Dir || m.field == Field::W) << where;
  }
}

TEST(FieldMeanings, NewObjectsStartWithUsefulValues) {
  struct Case {
    int t, s;
    std::array<int32_t, 6> v;
  };
  for (const Case& c : {Case{GroupGold, 1, {10, 0, 0, 0, 0, 0}}, Case{GroupAmmo, 2, {5, 0, 0, 0, 0, 0}},
                        Case{GroupMine, 3, {1, 0, 0, -1, 0, 0}}, Case{GroupTeleport, 0, {0, 0, -1, 0, 0, 0}},
                        Case{GroupPassage, 1, {-2, 0, 0, 0, 0, 0}}, Case{GroupWand, 0, {1, 2, -1, -1, -1, -1}},
                        Case{GroupCave, 0, {0, 0, 0, 0, 0, -1}}, Case{GroupSwitch, 0, {250, 0, 0, 0, 0, 0}},
                        Case{GroupDoor, 2, {0, 0, 0, 0, 0, 0}}, Case{GroupDecoration, 5, {0, 0, 0, 0, 0, 0}}}) {
    EXPECT_EQ(DefaultFields(c.t, c.s), c.v) << "group " << c.t;
  }
}

// The authors' guide prints the table the editor shows, between its two marks.
TEST(FieldMeanings, TheAuthorsGuidePrintsTheSameTable) {
  QFile file(QStringLiteral(QUORVEX_TEST_FIXTURES "/../../docs/authoring.md"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  const QString begin = QStringLiteral("<!-- fields table begin -->\n"), end = QStringLiteral("<!-- fields table end -->");
  const qsizetype from = text.indexOf(begin), to = text.indexOf(end);
  ASSERT_GE(from, 0);
  ASSERT_GT(to, from);
  const QString printed = text.mid(from + begin.size(), to - from - begin.size());
  const QString expected = FieldTableMarkdown();
  if (printed != expected) {
    QFile out(QDir::temp().filePath(QStringLiteral("quorvex-fields-table.md")));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(expected.toUtf8());
    ADD_FAILURE() << "docs/authoring.md's table of fields differs from the editor's; the editor's table is in "
                  << out.fileName().toStdString();
  }
}

// A campaign of two levels: on level 0 a door, gold, a passage and a
// teleport; on level 1 some water.
const std::string TwoRooms =
    "Rooms~\r\n#\r\nN Hall\r\n"
    "O 22 1 5 5 0 0 0 0 0 0\r\n"
    "O 7 0 6 5 3 0 0 0 0 0\r\n"
    "O 21 1 7 5 -2 0 0 0 0 0\r\n"
    "O 16 0 8 5 0 0 -1 0 0 0\r\n"
    "S 0 0 2 2\r\n#\r\nN Cellar\r\n$\r\n";

struct Opened : Editor {
  QTemporaryDir dir;
  QString path;
  explicit Opened(const std::string& bytes) {
    path = dir.filePath(QStringLiteral("c.mmc"));
    WriteFile(path, bytes);
    EXPECT_EQ(window.OpenFile(path, true), QString());
  }
  ObjectInspector& inspector() { return window.inspector(); }
  const EdObject& Object(int level, int i) { return window.document().data().maps.at(0).levels.at(level).objects.at(i); }
  void Select(int i) {
    canvas().ShowLevel(0, 0);
    canvas().SetSelection({i});
  }
};

TEST(FieldInspector, NamesTheFieldsOfTheSelectedGroup) {
  Opened e(TwoRooms);
  ObjectInspector& in = e.inspector();
  const int v0 = ObjectInspector::FirstParameter;
  struct Shown {
    int object, field;
    const char* label;
    const char* hint;  // a part of the hint
    bool list;         // chosen from a list
    bool pick;         // picked on the level
  };
  for (const Shown& s : {Shown{1, v0, "Золото (v0)", "Столько золота получает игрок", false, false},
                         Shown{1, v0, "Золото (v0)", "-9999..9999", false, false},
                         Shown{1, v0 + 1, "v1", "Игра это поле не читает", false, false},
                         Shown{0, ObjectInspector::KindField, "Ключ (s)", "вид группы 23", true, false},
                         Shown{0, v0, "Слабая (v0)", "динамит её разбивает", true, false},
                         Shown{2, v0, "Уровень (v0)", "-2 следующий", true, true},
                         Shown{2, v0 + 1, "Прибытие: столбец (v1)", "0 как у перехода", false, true},
                         Shown{2, v0 + 2, "Прибытие: строка (v2)", "строка 1..23", false, false},
                         Shown{3, v0 + 2, "Поворот (v2)", "-1 не поворачивать", true, false},
                         Shown{3, 2, "Столбец (x)", "", false, false}}) {
    e.Select(s.object);
    const std::string what = std::to_string(s.object) + " field " + std::to_string(s.field);
    EXPECT_EQ(in.label(s.field)->text(), U(s.label)) << what;
    EXPECT_TRUE(in.hint(s.field)->text().contains(U(s.hint))) << what << ": " << in.hint(s.field)->text().toStdString();
    EXPECT_EQ(in.choice(s.field)->isVisible(), s.list) << what;
    EXPECT_EQ(in.field(s.field)->isVisible(), !s.list) << what;
    EXPECT_EQ(in.pickButton(s.field)->isVisible(), s.pick) << what;
  }
  // The door's key is chosen by name; the passage's level lists the map's levels.
  e.Select(0);
  QComboBox* key = in.choice(ObjectInspector::KindField);
  EXPECT_EQ(key->currentText(), U("1 — Синий ключ"));
  EXPECT_EQ(key->count(), KindCount(*ShippedCatalogue(), GroupKey));
  e.Select(2);
  QComboBox* level = in.choice(v0);
  QStringList items;
  for (int i = 0; i < level->count(); ++i) items << level->itemText(i);
  EXPECT_EQ(items, QStringList({U("-1 — предыдущий"), U("-2 — следующий"), U("0 — Hall"), U("1 — Cellar")}));
  EXPECT_EQ(level->currentText(), U("-2 — следующий"));
  // Objects of different groups show plain fields.
  e.canvas().SetSelection({0, 1});
  EXPECT_EQ(in.label(v0)->text(), QStringLiteral("v0"));
  EXPECT_FALSE(in.choice(v0)->isVisible());
  // The cave's own fields, which the file does not hold, are said in words.
  Opened cave("Cave~\r\n#\r\nO 4 0 5 5 0 0 0 0 0 -1\r\nS 0 0 2 2\r\n$\r\n");
  cave.Select(0);
  const QLabel* game = cave.window.findChild<QLabel*>(QStringLiteral("GameFields"));
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->isVisible());
  EXPECT_TRUE(game->text().contains(U("Уровень пещеры (dir)"))) << game->text().toStdString();
}

TEST(FieldInspector, ListsAreChosenByKeysInOneUndoStep) {
  Opened e(TwoRooms);
  ObjectInspector& in = e.inspector();
  CampaignDocument& doc = e.window.document();
  const std::string original = doc.CampaignBytes();
  e.Select(0);
  QComboBox* key = in.choice(ObjectInspector::KindField);
  key->setFocus();
  QTest::keyClick(key, Qt::Key_Down);  // the next key: green
  EXPECT_EQ(e.Object(0, 0).s, 2);
  EXPECT_EQ(in.field(ObjectInspector::KindField)->text(), QStringLiteral("2"));
  QComboBox* weak = in.choice(ObjectInspector::FirstParameter);
  weak->setFocus();
  QTest::keyClick(weak, Qt::Key_Down);
  EXPECT_EQ(e.Object(0, 0).v[0], 1);
  e.Trigger("Undo");
  EXPECT_EQ(e.Object(0, 0).v[0], 0);
  e.Trigger("Undo");
  EXPECT_EQ(doc.CampaignBytes(), original);

  // A number out of its range cannot be typed; one inside it is taken.
  e.Select(1);
  QLineEdit* gold = in.field(ObjectInspector::FirstParameter);
  gold->setFocus();
  gold->selectAll();
  QTest::keyClicks(gold, QStringLiteral("123456"));
  QTest::keyClick(gold, Qt::Key_Return);
  EXPECT_EQ(e.Object(0, 1).v[0], 1234);
  // A value a list lacks is shown as it is.
  e.Select(3);
  ASSERT_TRUE(EditObjects(doc, 0, 0,
                          [&] {
                            std::vector<EdObject> objects = doc.data().maps[0].levels[0].objects;
                            objects[3].v[2] = 7;
                            return objects;
                          }(),
                          QStringLiteral("turn")));
  e.Select(3);
  EXPECT_EQ(in.choice(ObjectInspector::FirstParameter + 2)->currentText(), U("7 — нет в списке"));
}

TEST(FieldInspector, TargetsArePickedByAClickOnTheLevel) {
  Opened e(TwoRooms);
  ObjectInspector& in = e.inspector();
  CampaignDocument& doc = e.window.document();
  const std::string original = doc.CampaignBytes();
  const int v0 = ObjectInspector::FirstParameter;

  // The passage's arrival is picked on the level after it: the level stays
  // "the next one", the cell is the one clicked, and the hall comes back
  // with the passage selected.
  e.Select(2);
  QSignalSpy asked(&in, &ObjectInspector::PickRequested);
  QTest::mouseClick(in.pickButton(v0 + 1), Qt::LeftButton);
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0).at(0).toInt(), v0 + 1);
  EXPECT_TRUE(e.canvas().picking());
  EXPECT_TRUE(in.notice()->isVisible());  // it says what to do
  e.window.structure().Choose(0, 1);
  ASSERT_EQ(e.canvas().level(), 1);
  e.Click({12, 9});
  EXPECT_FALSE(e.canvas().picking());
  EXPECT_EQ(e.Object(0, 2).v, (std::array<int32_t, 6>{-2, 12, 9, 0, 0, 0}));
  EXPECT_EQ(e.canvas().level(), 0);
  EXPECT_EQ(e.window.structure().chosenLevel(), 0);
  EXPECT_EQ(e.canvas().selection(), std::vector<int>{2});
  EXPECT_FALSE(in.notice()->isVisible());
  EXPECT_EQ(in.field(v0 + 1)->text(), QStringLiteral("12"));

  // Picking the level alone, on the hall itself, names it by its number.
  QTest::mouseClick(in.pickButton(v0), Qt::LeftButton);
  e.Click({20, 20});
  EXPECT_EQ(e.Object(0, 2).v, (std::array<int32_t, 6>{0, 12, 9, 0, 0, 0}));

  // A teleport's target is on its own level: a click on another is refused.
  e.Select(3);
  QTest::mouseClick(in.pickButton(v0), Qt::LeftButton);
  e.window.structure().Choose(0, 1);
  e.Click({4, 4});
  EXPECT_EQ(e.Object(0, 3).v, (std::array<int32_t, 6>{0, 0, -1, 0, 0, 0}));
  EXPECT_TRUE(in.notice()->isVisible());
  EXPECT_EQ(e.canvas().level(), 0);
  QTest::mouseClick(in.pickButton(v0), Qt::LeftButton);
  e.Click({30, 15});
  EXPECT_EQ(e.Object(0, 3).v, (std::array<int32_t, 6>{30, 15, -1, 0, 0, 0}));
  EXPECT_FALSE(in.notice()->isVisible());

  // Escape gives a pick up: the next click selects again.
  QTest::mouseClick(in.pickButton(v0), Qt::LeftButton);
  QTest::keyClick(&e.canvas(), Qt::Key_Escape);
  e.Click({6, 5});
  EXPECT_EQ(e.canvas().selection(), std::vector<int>{1});
  EXPECT_EQ(e.Object(0, 3).v, (std::array<int32_t, 6>{30, 15, -1, 0, 0, 0}));

  // Each pick was one step.
  for (int i = 0; i < 3; ++i) e.Trigger("Undo");
  EXPECT_EQ(doc.CampaignBytes(), original);
}

// A switch's rectangle: each corner is picked as a column and row pair.
TEST(FieldInspector, EachCornerOfASwitchIsPickedIntoItsOwnPair) {
  Opened e("Lever~\r\n#\r\nO 13 0 5 5 250 0 0 0 0 3\r\nS 0 0 2 2\r\n$\r\n");
  ObjectInspector& in = e.inspector();
  const int v0 = ObjectInspector::FirstParameter;
  e.Select(0);
  EXPECT_FALSE(in.pickButton(v0)->isVisible());  // v0 is a time
  EXPECT_FALSE(in.pickButton(v0 + 2)->isVisible());  // a row goes with its column
  QTest::mouseClick(in.pickButton(v0 + 3), Qt::LeftButton);
  e.Click({30, 20});
  QTest::mouseClick(in.pickButton(v0 + 1), Qt::LeftButton);
  e.Click({10, 4});
  EXPECT_EQ(e.Object(0, 0).v, (std::array<int32_t, 6>{250, 10, 4, 30, 20, 3}));
}

TEST(FieldInspector, PlacedObjectsStartWithTheTablesValues) {
  Opened e(TwoRooms);
  e.canvas().SetPlaceType(GroupGold, 2);
  e.canvas().SetTool(Tool::Place);
  e.Click({20, 12});
  const std::vector<EdObject>& objects = e.window.document().data().maps[0].levels[0].objects;
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects.back().v, DefaultFields(GroupGold, 2));
  EXPECT_EQ(objects.back().v[0], 10);
  EXPECT_EQ(e.inspector().label(ObjectInspector::FirstParameter)->text(), U("Золото (v0)"));
}

}  // namespace
}  // namespace quorvex::editor::test
