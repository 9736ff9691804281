// The palette by groups: a heading over each group's kinds, only kinds a
// campaign places, and a search that knows the groups' names and the words
// authors use for them as well as the catalogue's names.
#include <QLineEdit>
#include <QListWidget>

#include <map>
#include <set>

#include "core/world/groups.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/object_palette.h"

namespace quorvex::editor::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Types text into a widget key by key (QTest's own typing knows only ASCII keys).
void Type(QWidget* widget, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

struct Row {
  bool heading;
  int t, s;
};

std::vector<Row> Rows(ObjectPalette& palette, bool shownOnly) {
  std::vector<Row> out;
  QListWidget* list = palette.list();
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (shownOnly && item->isHidden()) continue;
    out.push_back({ObjectPalette::IsHeading(item), item->data(Qt::UserRole).toInt(), item->data(Qt::UserRole + 1).toInt()});
  }
  return out;
}

// The groups whose kinds show after typing `text`.
std::set<int> GroupsFound(Editor& e, const char* text) {
  Type(e.window.palette().search(), U(text));
  std::set<int> out;
  for (const Row& r : Rows(e.window.palette(), true)) {
    if (!r.heading) out.insert(r.t);
  }
  e.window.palette().search()->clear();
  return out;
}

TEST(Palette, EachGroupUnderItsHeadingAndOnlyWhatACampaignPlaces) {
  Editor e;
  const auto catalogue = ShippedCatalogue();
  const std::vector<Row> rows = Rows(e.window.palette(), false);
  ASSERT_FALSE(rows.empty());
  ASSERT_TRUE(rows.front().heading);
  std::map<int, int> kinds;  // group -> kinds listed
  int under = -1;
  for (const Row& r : rows) {
    if (r.heading) {
      EXPECT_EQ(kinds.count(r.t), 0u) << "group " << r.t << " has two headings";
      under = r.t;
      kinds[r.t] = 0;
      continue;
    }
    EXPECT_EQ(r.t, under) << "kind " << r.t << "." << r.s << " under the heading of group " << under;
    ++kinds[r.t];
  }
  for (const int never : {GroupFigure, GroupShot, GroupReadyMarker, GroupBlast}) {
    EXPECT_EQ(kinds.count(never), 0u) << "group " << never << " is offered";
  }
  for (int t = 0; t < static_cast<int>(catalogue->ObjectTypes.size()); ++t) {
    if (!PaletteOffers(t) || catalogue->ObjectTypes[t].empty()) continue;
    EXPECT_EQ(kinds[t], static_cast<int>(catalogue->ObjectTypes[t].size())) << "group " << t;
  }
  // A heading names its group and is no kind to place.
  QListWidgetItem* doors = nullptr;
  for (int i = 0; i < e.window.palette().list()->count(); ++i) {
    QListWidgetItem* item = e.window.palette().list()->item(i);
    if (ObjectPalette::IsHeading(item) && item->data(Qt::UserRole).toInt() == GroupDoor) doors = item;
  }
  ASSERT_NE(doors, nullptr);
  EXPECT_EQ(doors->text(), U("22. Двери"));
  EXPECT_FALSE(doors->flags().testFlag(Qt::ItemIsSelectable));
  const Tool before = e.canvas().tool();
  e.window.palette().list()->setCurrentItem(doors);
  EXPECT_EQ(e.canvas().tool(), before) << "a heading chose something to place";
}

TEST(Palette, SearchKnowsGroupsAndTheWordsAuthorsUse) {
  Editor e;
  struct Case {
    const char* text;
    std::set<int> groups;
  };
  const Case cases[] = {
      {"дверь", {GroupDoor}},                        // the catalogue calls them locks
      {"ДВЕРИ", {GroupDoor}},
      {"замок", {GroupDoor}},                        // and by the catalogue's name
      {"ключ", {GroupKey}},
      {"статуя", {GroupStatue}},
      {"телепорт", {GroupTeleport}},
      {"зеленый", {GroupTeleport, GroupDoor, GroupKey}},  // ё typed as е
      {"бочка", {GroupPowderBarrel, GroupIronBarrel, GroupWoodenBarrel}},
      {"бочка тяж", {GroupIronBarrel}},              // every word must match
      {"22", {GroupDoor}},
      {"23.1", {GroupKey}},
      {"шмяк", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupsFound(e, c.text), c.groups) << c.text;

  // Headings show over what was found and only there.
  Type(e.window.palette().search(), U("дверь"));
  const std::vector<Row> shown = Rows(e.window.palette(), true);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(shown.front().heading);
  EXPECT_EQ(shown.front().t, GroupDoor);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_FALSE(shown[i].heading);
  // Only one kind: "23.1".
  e.window.palette().search()->clear();
  QTest::keyClicks(e.window.palette().search(), QStringLiteral("23.1"));
  EXPECT_EQ(Rows(e.window.palette(), true).size(), 2u);
  // Cleared, everything shows again.
  e.window.palette().search()->clear();
  EXPECT_EQ(Rows(e.window.palette(), true).size(), Rows(e.window.palette(), false).size());
}

}  // namespace
}  // namespace quorvex::editor::test
