/*
 * Shows the campaign's maps and levels as a tree, with the chosen map's description and start
 * points below, and turns what is done there into edits of the document. The selection is the pair
 * map_ and level_, where level_ is -1 when the map itself is chosen; the buttons, the description
 * and the table all act on it. Edits are built from a copy of the document's data and handed to
 * the edit functions, and the widgets are refreshed from the document's Reset and Changed signals.
 * Flags keep that refreshing from being taken for the user's input. A description that is refused
 * stays in the text box as pending until it fits or its map is left.
 */
#include "ui/editor/structure_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/world/text.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/structure_edits.h"
#include "ui/editor/text_checks.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Every tree item carries its map number and level number under these roles; a map's own item has
// level -1.
constexpr int MapRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;

QString LevelTitle(const EdLevel& level, int index) {
  // An unnamed level is shown by its number, counted from 0.
  return level.name.empty() ? U("Уровень %1").arg(index) : QStringFromCp1251(level.name);
}

// The description as the widget shows it (LF) and as the file holds it (CR LF).
QString ShownText(const std::string& cp1251) {
  QString text = QStringFromCp1251(cp1251);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}
std::string FileText(QString text) {
  // Goes through LF first, otherwise a CR LF already in the text would become CR CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return Cp1251FromQString(text);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* button = new QPushButton(U(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(U(tip));
  return button;
}

}  // namespace

// The child widgets belong to the panel through Qt's parent ownership, while the document is held
// by reference and must outlive the panel's use of it. Signals are connected before the first
// Rebuild, whose own changes are held back by the flags.
StructurePanel::StructurePanel(CampaignDocument& doc, QWidget* parent)
    : QWidget(parent),
      doc_(doc),
      tree_(new QTreeWidget(this)),
      description_(new QPlainTextEdit(this)),
      notice_(new QLabel(this)),
      starts_(new QTableWidget(0, 4, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  tree_->setObjectName(QStringLiteral("MapTree"));
  tree_->setHeaderLabel(U("Карты и уровни"));
  tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  layout->addWidget(tree_, 2);

  auto* row1 = new QHBoxLayout;
  auto* row2 = new QHBoxLayout;
  QPushButton* addMap = Button(this, "AddMap", "+ Карта", "Новая карта после выбранной");
  QPushButton* addLevel = Button(this, "AddLevel", "+ Уровень", "Новый уровень после выбранного");
  QPushButton* duplicate = Button(this, "Duplicate", "Копия", "Копия выбранной карты или уровня");
  QPushButton* remove = Button(this, "Delete", "Удалить", "Удалить выбранную карту или уровень");
  QPushButton* up = Button(this, "MoveUp", "Выше", "Переместить выше");
  QPushButton* down = Button(this, "MoveDown", "Ниже", "Переместить ниже");
  row1->addWidget(addMap);
  row1->addWidget(addLevel);
  row1->addWidget(duplicate);
  row2->addWidget(remove);
  row2->addWidget(up);
  row2->addWidget(down);
  layout->addLayout(row1);
  layout->addLayout(row2);

  layout->addWidget(new QLabel(U("Описание карты:"), this));
  description_->setObjectName(QStringLiteral("MapDescription"));
  // The filter is there to notice the description losing focus, which ends a typing step.
  description_->installEventFilter(this);
  layout->addWidget(description_, 1);
  notice_->setObjectName(QStringLiteral("StructureNotice"));
  notice_->setWordWrap(true);
  // Plain text keeps characters such as < in a message from being read as markup.
  notice_->setTextFormat(Qt::PlainText);
  notice_->setStyleSheet(QStringLiteral("color: #b00000"));
  notice_->hide();
  layout->addWidget(notice_);

  layout->addWidget(new QLabel(U("Точки старта карты:"), this));
  starts_->setObjectName(QStringLiteral("StartPoints"));
  starts_->setHorizontalHeaderLabels({U("Сторона"), U("Уровень"), QStringLiteral("x"), QStringLiteral("y")});
  starts_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  starts_->verticalHeader()->setVisible(false);
  layout->addWidget(starts_, 1);
  auto* row3 = new QHBoxLayout;
  QPushButton* addStart = Button(this, "AddStart", "+ Точка старта", "Точка старта стороны 0 на выбранном уровне");
  QPushButton* deleteStart = Button(this, "DeleteStart", "Удалить точку", "Удалить выбранную точку старта");
  row3->addWidget(addStart);
  row3->addWidget(deleteStart);
  layout->addLayout(row3);

  connect(addMap, &QPushButton::clicked, this, &StructurePanel::AddMap);
  connect(addLevel, &QPushButton::clicked, this, &StructurePanel::AddLevel);
  connect(duplicate, &QPushButton::clicked, this, &StructurePanel::DuplicateChosen);
  connect(remove, &QPushButton::clicked, this, &StructurePanel::DeleteChosen);
  connect(up, &QPushButton::clicked, this, [this] { MoveChosen(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveChosen(1); });
  connect(description_, &QPlainTextEdit::textChanged, this, &StructurePanel::OnDescriptionTyped);
  connect(addStart, &QPushButton::clicked, this, &StructurePanel::AddStart);
  connect(deleteStart, &QPushButton::clicked, this, &StructurePanel::DeleteStart);
  // The tree and the table are rebuilt after a change: not while they are
  // still inside the signal of the item that was edited.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    // Filling or renaming items in code emits itemChanged too; without this test it would come
    // back as a rename by the user.
    if (rebuilding_) return;
    const int map = item->data(0, MapRole).toInt(), level = item->data(0, LevelRole).toInt();
    // The numbers and text are copied out now, because the item may have been deleted by a rebuild
    // before the timer fires.
    const QString text = item->text(0);
    QTimer::singleShot(0, this, [this, map, level, text] { OnItemChanged(map, level, text); });
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The item is null when nothing is current any more, for instance in an emptied tree.
    if (rebuilding_ || item == nullptr) return;
    const int map = item->data(0, MapRole).toInt();
    const int level = item->data(0, LevelRole).toInt();
    // Description and start points belong to the map, so going between levels of one map leaves
    // both widgets alone.
    const bool newMap = map != map_;
    map_ = map;
    level_ = level;
    if (newMap) {
      // A new step number keeps typing in this map apart from typing in the one just left.
      ++typing_;
      ShowDescription();
      ShowStarts();
    }
    // Choosing a map's own item reports level 0, while level_ itself stays -1.
    Q_EMIT LevelChosen(map_, std::max(level_, 0));
  });
  connect(starts_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (rebuilding_) return;
    const QString text = starts_->item(row, column)->text();
    QTimer::singleShot(0, this, [this, row, column, text] { OnStartEdited(row, column, text); });
  });
  connect(&doc_, &CampaignDocument::Reset, this, [this] {
    // After a reset the old numbers may mean other maps, so the selection returns to the first
    // level of the first map.
    map_ = 0;
    level_ = 0;
    Rebuild();
  });
  connect(&doc_, &CampaignDocument::Changed, this, [this](Change what, int map) {
    const auto& maps = doc_.data().maps;
    if (what == Change::Structure) {
      // A description not taken belongs to its map by number: not past a change of the maps.
      if (static_cast<int>(maps.size()) != pendingMapCount_) pending_.clear();
      Rebuild();
    }
    if (what == Change::Starts) ShowStarts();
    if (what == Change::MapText) {
      // In place: the description may be in the middle of being typed.
      QTreeWidgetItem* item = tree_->topLevelItem(map);
      if (item != nullptr && map < static_cast<int>(maps.size())) {
        // setText emits itemChanged, which must not start another rename.
        rebuilding_ = true;
        item->setText(0, QStringFromCp1251(maps[map].name));
        rebuilding_ = false;
      }
      if (map == map_ && !pending_.isEmpty() && pendingMap_ == map_) {
        // The description typed was refused for the map's old texts; it may
        // fit the new ones (taken after the change that is running now).
        QTimer::singleShot(0, this, [this] {
          // Checked again because the selection or the pending text may have changed before the
          // timer ran.
          if (!pending_.isEmpty() && pendingMap_ == map_) OnDescriptionTyped();
        });
      } else if (map == map_) {
        ShowDescription();
      }
    }
  });
  Rebuild();
}

// Builds the tree anew from the document and restores the selection by number, without emitting
// LevelChosen. Callers that want another item selected set map_ and level_ first.
void StructurePanel::Rebuild() {
  rebuilding_ = true;
  const auto& maps = doc_.data().maps;
  // With 2 maps left, map_ = 2 becomes 1; with none, the inner max keeps the upper bound at 0 so
  // the clamp stays valid.
  map_ = std::clamp(map_, 0, std::max(0, static_cast<int>(maps.size()) - 1));
  tree_->clear();
  QTreeWidgetItem* current = nullptr;
  for (int m = 0; m < static_cast<int>(maps.size()); ++m) {
    auto* mapItem = new QTreeWidgetItem(tree_, {QStringFromCp1251(maps[m].name)});
    mapItem->setData(0, MapRole, m);
    mapItem->setData(0, LevelRole, -1);
    mapItem->setFlags(mapItem->flags() | Qt::ItemIsEditable);
    if (m == map_ && level_ < 0) current = mapItem;
    for (int l = 0; l < maps[m].level_count(); ++l) {
      auto* levelItem = new QTreeWidgetItem(mapItem, {LevelTitle(maps[m].levels[l], l)});
      levelItem->setData(0, MapRole, m);
      levelItem->setData(0, LevelRole, l);
      levelItem->setFlags(levelItem->flags() | Qt::ItemIsEditable);
      levelItem->setToolTip(0, U("Уровень %1").arg(l));
      if (m == map_ && l == level_) current = levelItem;
    }
  }
  tree_->expandAll();
  // No item matched, so level_ is beyond the map's levels: the map's own item is chosen instead.
  if (current == nullptr && tree_->topLevelItemCount() > 0) {
    current = tree_->topLevelItem(std::min(map_, tree_->topLevelItemCount() - 1));
    level_ = -1;
  }
  // rebuilding_ is still set, so the currentItemChanged this causes is ignored.
  tree_->setCurrentItem(current);
  ShowDescription();
  rebuilding_ = false;
  // Called after the flag is cleared because ShowStarts sets and clears the same flag; called
  // earlier, it would lift the guard in the middle of the rebuild.
  ShowStarts();
}

void StructurePanel::ShowDescription() {
  // A description that was not taken stays on show with its notice while
  // its map is the chosen one.
  if (!pending_.isEmpty() && pendingMap_ == map_) return;
  const auto& maps = doc_.data().maps;
  const QString shown = map_ < static_cast<int>(maps.size()) ? ShownText(maps[map_].description) : QString();
  const bool dropped = !pending_.isEmpty();
  pending_.clear();
  // pending_ has to be empty by now, since Notify with an empty text would show it again.
  if (dropped) Notify(QString());
  // Equal text is left untouched: setPlainText would throw the cursor back to the start and clear
  // the widget's undo history, which would disturb typing when the change shown is the one just
  // typed.
  if (description_->toPlainText() == shown) return;
  // setPlainText emits textChanged, and this flag stops OnDescriptionTyped from storing the shown
  // text as an edit.
  showingDescription_ = true;
  description_->setPlainText(shown);
  showingDescription_ = false;
}

// Runs at each change of the description and passes the text to the document only when both checks
// have no objection. Otherwise the document keeps its old description and the typed one stays on
// show as pending.
void StructurePanel::OnDescriptionTyped() {
  if (showingDescription_ || map_ >= static_cast<int>(doc_.data().maps.size())) return;
  const QString typed = description_->toPlainText();
  const std::string& name = doc_.data().maps[map_].name;
  // Checked on the typed text, before the conversion to CP1251, where such characters can no
  // longer be recognised.
  QString problem = LostCharactersMessage(typed);
  const std::string text = FileText(typed);
  if (problem.isEmpty()) problem = MapHeaderProblem(name, text);
  // Set before the edit below, so that a refresh caused by it finds no stale problem and
  // ShowDescription does not return early.
  pending_ = problem;
  pendingMap_ = map_;
  pendingMapCount_ = static_cast<int>(doc_.data().maps.size());
  Notify(problem);
  // The step number goes along with the text; it changes only when another map is chosen or the
  // box loses focus.
  if (problem.isEmpty()) EditMapText(doc_, map_, name, text, typing_);
}

void StructurePanel::Notify(const QString& text) {
  // No news: the description's own problem, when it has one, is shown again.
  const QString shown = text.isEmpty() ? pending_ : text;
  notice_->setText(shown);
  notice_->setVisible(!shown.isEmpty());
}

bool StructurePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == description_ && event->type() == QEvent::FocusOut) ++typing_;
  // The event is only observed and goes on to the text box as usual.
  return QWidget::eventFilter(watched, event);
}

void StructurePanel::ShowStarts() {
  rebuilding_ = true;
  // setItem would otherwise emit cellChanged for each cell filled.
  starts_->blockSignals(true);
  const auto& maps = doc_.data().maps;
  const std::vector<EdStart> none;
  // The empty list stands in when there is no map, which leaves the table without rows.
  const std::vector<EdStart>& starts = map_ < static_cast<int>(maps.size()) ? maps[map_].starts : none;
  starts_->setRowCount(static_cast<int>(starts.size()));
  for (int r = 0; r < static_cast<int>(starts.size()); ++r) {
    // The column order side, level, x, y must match the fields array in OnStartEdited, which
    // writes a cell back by its column number.
    const int values[4] = {starts[r].side, starts[r].level, starts[r].x, starts[r].y};
    for (int c = 0; c < 4; ++c) starts_->setItem(r, c, new QTableWidgetItem(QString::number(values[c])));
  }
  starts_->blockSignals(false);
  rebuilding_ = false;
}

// Selects a map or level from code. Rebuild keeps quiet about the selection, so LevelChosen is
// emitted here, and only when a level was asked for.
void StructurePanel::Choose(int map, int level) {
  map_ = map;
  level_ = level;
  Rebuild();
  if (level >= 0) Q_EMIT LevelChosen(map_, level_);
}

void StructurePanel::OnItemChanged(int map, int level, const QString& typed) {
  // This runs from a timer after the edit in the tree, so the numbers are checked against the
  // document as it is now.
  if (map >= static_cast<int>(doc_.data().maps.size()) ||
      (level >= 0 && level >= doc_.data().maps[map].level_count())) {
    return;
  }
  // What the file cannot keep is refused with the reason, the old name shown again.
  const QString lost = LostCharactersMessage(typed);
  if (!lost.isEmpty()) {
    Notify(lost);
    Rebuild();
    return;
  }
  // simplified() trims the ends and joins runs of white space, so "  A   B " is stored as "A B"
  // and a name of blanks counts as empty.
  const std::string text = Cp1251FromQString(typed.simplified());
  if (level < 0) {
    const std::string& description = doc_.data().maps[map].description;
    // An empty map header would end the campaign there.
    if (text.empty()) {
      Rebuild();
      return;
    }
    // The header is checked with the new name and the stored description together, just as
    // OnDescriptionTyped checks a new description with the stored name.
    const QString problem = MapHeaderProblem(text, description);
    Notify(problem);
    // The item still shows the refused name; the rebuild brings back the stored one.
    if (!problem.isEmpty()) {
      Rebuild();
      return;
    }
    EditMapText(doc_, map, text, description);
  } else {
    Notify(QString());
    EditLevelName(doc_, map, level, text);
  }
}

void StructurePanel::OnStartEdited(int row, int column, const QString& typed) {
  if (map_ >= static_cast<int>(doc_.data().maps.size())) return;
  std::vector<EdStart> starts = doc_.data().maps[map_].starts;
  bool ok = false;
  const int value = typed.toInt(&ok);
  // Text that is not a whole number, or a row that has gone since the edit, is dropped and the
  // table is filled from the document again.
  if (!ok || row >= static_cast<int>(starts.size())) {
    ShowStarts();
    return;
  }
  EdStart& s = starts[row];
  // Same order as the columns ShowStarts fills.
  int* fields[4] = {&s.side, &s.level, &s.x, &s.y};
  *fields[column] = value;
  // When the edit returns false, the table is filled again so the cell does not keep a value the
  // document lacks.
  if (!EditStarts(doc_, map_, std::move(starts), U("Точка старта"))) ShowStarts();
}

void StructurePanel::AddMap() {
  // The new map goes right after the chosen one, or to position 0 in an empty campaign.
  const int at = doc_.data().maps.empty() ? 0 : map_ + 1;
  // The selection moves before the edit, so the Rebuild that answers a Structure change already
  // finds the new map.
  map_ = at;
  level_ = 0;
  EditMaps(doc_, WithMapAdded(doc_.data().maps, at, NewMap(Cp1251FromUtf8("Новая карта"))), U("Новая карта"));
  Q_EMIT LevelChosen(map_, level_);
}

void StructurePanel::AddLevel() {
  if (doc_.data().maps.empty()) return;
  // With the map itself chosen level_ is -1, which puts the new level at 0; with level 2 chosen it
  // goes to 3.
  const int at = level_ + 1;
  level_ = at;
  EditMaps(doc_, WithLevelAdded(doc_.data().maps, map_, at, NewLevel()), U("Новый уровень"));
  Q_EMIT LevelChosen(map_, level_);
}

void StructurePanel::DuplicateChosen() {
  if (doc_.data().maps.empty()) return;
  if (level_ < 0) {
    EditMaps(doc_, WithMapDuplicated(doc_.data().maps, map_), U("Копия карты"));
  } else {
    // Moved on to the copy first, as in AddLevel; the original is therefore level_ - 1 in the next
    // line.
    level_ += 1;
    EditMaps(doc_, WithLevelDuplicated(doc_.data().maps, map_, level_ - 1), U("Копия уровня"));
  }
  Q_EMIT LevelChosen(map_, std::max(level_, 0));
}

void StructurePanel::DeleteChosen() {
  if (doc_.data().maps.empty()) return;
  if (level_ < 0) {
    EditMaps(doc_, WithMapDeleted(doc_.data().maps, map_), U("Удаление карты"));
    map_ = std::max(0, map_ - 1);
    level_ = 0;
  } else {
    EditMaps(doc_, WithLevelDeleted(doc_.data().maps, map_, level_), U("Удаление уровня"));
    level_ = std::max(0, level_ - 1);
  }
  // The selection changed after the edit here, so the tree is built once more to show it.
  Rebuild();
  Q_EMIT LevelChosen(map_, level_);
}

// Moves the chosen map or level one place, up for -1 and down for 1, and the selection goes with
// it. A step past either end does nothing, so a level never leaves its map.
void StructurePanel::MoveChosen(int by) {
  const auto& maps = doc_.data().maps;
  if (maps.empty()) return;
  if (level_ < 0) {
    const int to = map_ + by;
    if (to < 0 || to >= static_cast<int>(maps.size())) return;
    const int from = map_;
    map_ = to;
    EditMaps(doc_, WithMapMoved(maps, from, to), U("Перемещение карты"));
    // The map's own item stays chosen, so level_ is still -1 and the first level is reported.
    Q_EMIT LevelChosen(map_, 0);
  } else {
    const int to = level_ + by;
    if (to < 0 || to >= maps[map_].level_count()) return;
    const int from = level_;
    level_ = to;
    EditMaps(doc_, WithLevelMoved(maps, map_, from, to), U("Перемещение уровня"));
    Q_EMIT LevelChosen(map_, level_);
  }
}

void StructurePanel::AddStart() {
  if (doc_.data().maps.empty()) return;
  std::vector<EdStart> starts = doc_.data().maps[map_].starts;
  // Side 0 at cell 2, 2, on level 0 when the map itself is chosen; the values can then be changed
  // in the table.
  starts.push_back(EdStart{0, std::max(level_, 0), 2, 2});
  EditStarts(doc_, map_, std::move(starts), U("Точка старта"));
}

void StructurePanel::DeleteStart() {
  // currentRow is -1 when no cell is current, and then nothing is deleted.
  const int row = starts_->currentRow();
  if (doc_.data().maps.empty() || row < 0) return;
  std::vector<EdStart> starts = doc_.data().maps[map_].starts;
  if (row >= static_cast<int>(starts.size())) return;
  starts.erase(starts.begin() + row);
  EditStarts(doc_, map_, std::move(starts), U("Удаление точки старта"));
}

}  // namespace quorvex::editor
