/*
 * Shows the fields of the objects selected on the canvas and writes edits back to the document. A
 * changed selection or document leads to Refresh, which has ShowMeaning shape each row and then
 * fills in the values. Typed and listed values go through Apply, picked targets through
 * TargetPicked and WriteFields; both ways change a copy of the level's object list and hand it to
 * EditObjects. Two pieces of state outlive a Refresh: picking_ remembers which objects a pick is
 * for, and pending_ holds the message about a command that was not taken.
 */
#include "ui/editor/object_fields_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

#include "core/world/catalogue.h"
#include "core/world/groups.h"
#include "core/world/cells.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/field_meanings.h"
#include "ui/editor/level_canvas.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/text_checks.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The position here is the field number n used throughout: 0 to 3 are t, s, x, y, 4 to 9 are v0 to
// v5, and 10 is the command. NumberField, the row arrays and the widgets' object names depend on
// the same order.
const char* const FieldNames[ObjectInspector::FieldCount] = {"t", "s", "x", "y", "v0", "v1", "v2",
                                                             "v3", "v4", "v5", "cmd"};
// What a field is called when the table has nothing to say about it.
const char* const PlainLabels[ObjectInspector::FieldCount] = {
    "Группа", "Вид", "Столбец", "Строка", "v0", "v1", "v2", "v3", "v4", "v5", "Команда"};

// Takes n from 0 to 9, so that 6 gives v[2]. The command's number would index past the six
// parameters, so callers must deal with CmdField first.
int32_t& NumberField(EdObject& o, int n) {
  switch (n) {
    case 0: return o.t;
    case 1: return o.s;
    case 2: return o.x;
    case 3: return o.y;
    default: return o.v[static_cast<size_t>(n - 4)];
  }
}

// The cast only reuses the switch above; the value is returned as a copy and the object is not
// written to.
int32_t NumberOf(const EdObject& o, int n) { return NumberField(const_cast<EdObject&>(o), n); }

// Refresh also compares objects by this text, which lets one test serve numbers and commands
// alike.
QString FieldText(const EdObject& o, int n) {
  if (n == ObjectInspector::CmdField) return QStringFromCp1251(o.cmd);
  return QString::number(NumberOf(o, n));
}

// The table's field for inspector field n, if the table can explain it.
std::optional<Field> TableField(int n) {
  // Rows other than the kind and the six parameters get no table entry and keep their plain label.
  if (n == ObjectInspector::KindField) return Field::Kind;
  if (n >= ObjectInspector::FirstParameter && n < ObjectInspector::FirstParameter + 6) {
    return ParameterField(n - ObjectInspector::FirstParameter);
  }
  return std::nullopt;
}

// These types are edited with the combo box, the others with the line edit.
bool ChosenFromList(FieldType type) {
  return type == FieldType::Flag || type == FieldType::Choice || type == FieldType::KindOf || type == FieldType::Level;
}

// CellX stands for a pair: its button sets the column here and the row in the field after it, so
// the row's own field needs no button.
bool Picked(FieldType type) { return type == FieldType::CellX || type == FieldType::Level; }

}  // namespace

ObjectInspector::ObjectInspector(CampaignDocument& doc, LevelCanvas& canvas, const LevelPicture& picture,
                                 QWidget* parent)
    : QWidget(parent), doc_(doc), canvas_(canvas), picture_(picture), title_(new QLabel(this)),
      notice_(new QLabel(this)), gameFields_(new QLabel(this)), stack_(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  title_->setWordWrap(true);
  title_->setObjectName(QStringLiteral("InspectorTitle"));
  layout->addWidget(title_);
  // The notice stands above the fields, where it is seen however far they scroll.
  notice_->setObjectName(QStringLiteral("InspectorNotice"));
  notice_->setWordWrap(true);
  notice_->setTextFormat(Qt::PlainText);
  notice_->setStyleSheet(QStringLiteral("color: #b00000"));
  notice_->hide();
  layout->addWidget(notice_);

  // The fields scroll when the panel is short; the stack keeps its place below.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  auto* grid = new QGridLayout(inner);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  for (int n = 0; n < FieldCount; ++n) {
    const QString code = QString::fromLatin1(FieldNames[n]);
    auto* label = new QLabel(U(PlainLabels[n]), inner);
    label->setObjectName(QStringLiteral("Label_%1").arg(code));
    label->setWordWrap(true);
    auto* edit = new QLineEdit(inner);
    edit->setObjectName(QStringLiteral("Field_%1").arg(code));
    if (n != CmdField) edit->setValidator(new QIntValidator(INT_MIN, INT_MAX, edit));
    connect(edit, &QLineEdit::editingFinished, this, [this, n, edit] {
      // editingFinished also comes when the focus merely leaves the field, and without this test
      // that would write a value nobody typed. The flag is cleared before Apply, because Refresh
      // skips a focused field that still counts as modified.
      if (!edit->isModified()) return;
      edit->setModified(false);
      Apply(n, edit->text());
    });
    auto* combo = new QComboBox(inner);
    combo->setObjectName(QStringLiteral("Choice_%1").arg(code));
    // Long names of kinds and levels must not widen the panel past its dock.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    combo->hide();
    // activated comes only from the user's choice, so filling the list in ShowMeaning does not
    // write anything back.
    connect(combo, &QComboBox::activated, this, [this, n, combo](int index) {
      const QVariant value = combo->itemData(index);
      // The entry for differing values carries no data, so choosing it changes nothing.
      if (value.isValid()) Apply(n, QString::number(value.toInt()));
    });
    auto* pick = new QPushButton(U("На уровне"), inner);
    pick->setObjectName(QStringLiteral("Pick_%1").arg(code));
    pick->setToolTip(U("Выбрать цель щелчком по клетке уровня"));
    pick->hide();
    connect(pick, &QPushButton::clicked, this, [this, n] {
      // The place and the selection are kept because the canvas may show another level by the time
      // the cell is clicked. They are stored before the signal goes out, so its receivers find the
      // pick already set.
      picking_ = {n, canvas_.map(), canvas_.level(), canvas_.selection()};
      ShowNotice(U("Щёлкните клетку цели на уровне (цель перехода может быть на другом уровне)."));
      Q_EMIT PickRequested(n);
    });
    auto* hint = new QLabel(inner);
    hint->setObjectName(QStringLiteral("Hint_%1").arg(code));
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    hint->setStyleSheet(QStringLiteral("color: #606060; font-size: small"));
    hint->hide();

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // The edit and the combo share one place in the row; ShowMeaning shows one and hides the
    // other.
    row->addWidget(edit, 1);
    row->addWidget(combo, 1);
    row->addWidget(pick);
    // Each field takes two grid rows, the editor in 2n and its hint in 2n + 1: v1, with n = 5,
    // stands in rows 10 and 11.
    grid->addWidget(label, 2 * n, 0);
    grid->addLayout(row, 2 * n, 1);
    grid->addWidget(hint, 2 * n + 1, 0, 1, 2);
    fields_[n] = edit;
    choices_[n] = combo;
    picks_[n] = pick;
    labels_[n] = label;
    hints_[n] = hint;
  }
  grid->setColumnStretch(1, 1);
  gameFields_->setObjectName(QStringLiteral("GameFields"));
  gameFields_->setWordWrap(true);
  gameFields_->setTextFormat(Qt::PlainText);
  gameFields_->setStyleSheet(QStringLiteral("color: #606060; font-size: small"));
  gameFields_->hide();
  grid->addWidget(gameFields_, 2 * FieldCount, 0, 1, 2);
  grid->setRowStretch(2 * FieldCount + 1, 1);
  scroll->setWidget(inner);
  layout->addWidget(scroll, 2);

  layout->addWidget(new QLabel(U("Объекты на клетке:"), this));
  stack_->setObjectName(QStringLiteral("CellStack"));
  layout->addWidget(stack_, 1);
  connect(stack_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The index is read out of the item first, since the new selection leads to a Refresh that
    // clears this list and deletes the item.
    canvas_.SetSelection({item->data(Qt::UserRole).toInt()});
  });
  connect(&canvas_, &LevelCanvas::SelectionChanged, this, [this] {
    // A command that was not taken belonged to the objects chosen before.
    pending_.clear();
    // A pick stays asked for while the author goes to the target's level
    // (the selection is emptied on the way); choosing other objects on the
    // pick's own level gives it up.
    if (picking_.field >= 0 && !canvas_.selection().empty() && canvas_.map() == picking_.map &&
        canvas_.level() == picking_.level && canvas_.selection() != picking_.objects) {
      picking_ = Picking{};
    }
    // While a pick is under way the notice is its prompt and must stay.
    if (picking_.field < 0) notice_->hide();
    Refresh();
  });
  connect(&doc_, &CampaignDocument::Changed, this, [this](Change what) {
    if (what == Change::Objects || what == Change::Structure) Refresh();
  });
  Refresh();
}

// An empty text hides the notice, so callers can pass on a message without testing it.
void ObjectInspector::ShowNotice(const QString& text) {
  notice_->setText(text);
  notice_->setVisible(!text.isEmpty());
}

// Writes one value into every selected object with a single EditObjects call. Without a level or a
// selection it does nothing.
void ObjectInspector::Apply(int n, const QString& text) {
  const EdLevel* lv = canvas_.CurrentLevel();
  if (lv == nullptr || canvas_.selection().empty()) return;
  std::vector<EdObject> objects = lv->objects;
  std::optional<int32_t> number;
  if (n != CmdField) {
    bool ok = false;
    number = text.toInt(&ok);
    // Empty text or a number beyond int, such as 3000000000, fails here and leaves the objects
    // alone.
    if (!ok) return;
  } else {
    // A command that would lose characters in the file's encoding is not written. The message
    // stays in pending_, which makes Refresh leave the typed text in place for correction; an
    // accepted command clears both.
    pending_ = LostCharactersMessage(text);
    ShowNotice(pending_);
    if (!pending_.isEmpty()) return;
  }
  for (int i : canvas_.selection()) {
    if (number) {
      NumberField(objects[i], n) = *number;
    } else {
      // A command is the rest of one line of the file.
      QString line = text;
      line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
      objects[i].cmd = Cp1251FromQString(line);
    }
  }
  EditObjects(doc_, canvas_.map(), canvas_.level(), std::move(objects),
              U("Поле %1").arg(QString::fromLatin1(FieldNames[n])));
  // Called directly, so the panel shows the stored values whether or not the edit made the
  // document report a change.
  Refresh();
}

// Works on the map and level given, not on what the canvas shows. All values for all objects go
// into one EditObjects call; indices outside the list are skipped. The field numbers must be
// numeric ones, as NumberField requires.
void ObjectInspector::WriteFields(int map, int level, const std::vector<int>& indices,
                                  const std::vector<std::pair<int, int32_t>>& values, const QString& text) {
  const CampaignData& data = doc_.data();
  if (map < 0 || map >= static_cast<int>(data.maps.size()) || level < 0 || level >= data.maps[map].level_count()) return;
  std::vector<EdObject> objects = data.maps[map].levels[level].objects;
  for (int i : indices) {
    if (i < 0 || i >= static_cast<int>(objects.size())) continue;
    for (const auto& [n, value] : values) NumberField(objects[i], n) = value;
  }
  EditObjects(doc_, map, level, std::move(objects), text);
}

void ObjectInspector::TargetPicked(int level, int x, int y) {
  // The pick is copied and cleared at once, so each early return below ends it, and the selection
  // changes made further down no longer see a pick under way.
  const Picking pick = picking_;
  if (pick.field < 0) return;
  picking_ = Picking{};
  notice_->hide();
  const CampaignData& data = doc_.data();
  // The document may have changed since the pick began, so the map, level and object indices are
  // checked again before use.
  if (pick.map < 0 || pick.map >= static_cast<int>(data.maps.size()) || pick.level < 0 ||
      pick.level >= data.maps[pick.map].level_count() || !OnGrid(x, y)) {
    return;
  }
  const std::vector<EdObject>& objects = data.maps[pick.map].levels[pick.level].objects;
  std::vector<int> indices;
  for (int i : pick.objects) {
    if (i >= 0 && i < static_cast<int>(objects.size())) indices.push_back(i);
  }
  if (indices.empty()) return;
  const int group = objects[indices.front()].t;
  for (int i : indices) {
    if (objects[i].t != group) return;  // the objects changed meanwhile
  }
  // The same parameter means different things in different groups, so the meaning is looked up
  // anew from the group the objects have now.
  const std::optional<Field> field = TableField(pick.field);
  const FieldMeaning* m = field ? FindFieldMeaning(group, *field) : nullptr;
  if (m == nullptr || !Picked(m->type)) return;

  std::vector<std::pair<int, int32_t>> values;
  QString refusal;
  if (group == GroupPassage) {
    // The level is kept as "the one before" or "the one after" when the
    // picked level is that one.
    const int32_t own = objects[indices.front()].v[0];
    // Take a passage on level 3. With v0 = -1, a click on level 2 keeps -1, while one on level 4
    // stores 4; with v0 = -2, the click on level 4 keeps -2. The first object's v0 decides for all
    // of them.
    const int32_t target = own == -1 && level == pick.level - 1   ? -1
                           : own == -2 && level == pick.level + 1 ? -2
                                                                  : level;
    // The level is written along with the cell, since a passage's target cell means nothing
    // without its level. A pick for the level field writes the level alone.
    values.push_back({FirstParameter, target});
    if (m->type == FieldType::CellX) {
      values.push_back({pick.field, x});
      values.push_back({pick.field + 1, y});
    }
  } else if (level != pick.level) {
    refusal = U("Цель «%1» должна быть на том же уровне, что и сам объект.").arg(U(m->label));
  } else if (m->type == FieldType::CellX) {
    values.push_back({pick.field, x});
    values.push_back({pick.field + 1, y});
  }
  // Back to the objects the pick was for, whatever level the click was on.
  if (canvas_.map() != pick.map || canvas_.level() != pick.level) Q_EMIT LevelWanted(pick.map, pick.level);
  if (canvas_.map() != pick.map || canvas_.level() != pick.level) canvas_.ShowLevel(pick.map, pick.level);
  if (!values.empty()) WriteFields(pick.map, pick.level, indices, values, U("Цель: %1").arg(U(m->label)));
  // This comes after the level switch, which empties the selection. The write replaced values
  // without adding or removing objects, so the indices still fit.
  canvas_.SetSelection(indices);
  Refresh();
  // Must come last: the selection handler hides the notice when no pick is under way and would
  // wipe the refusal. An empty refusal just hides it.
  ShowNotice(refusal);
}

// Returns nullptr for a selection of mixed groups, because a parameter has no common meaning
// there.
const FieldMeaning* ObjectInspector::MeaningOf(int n, const std::vector<EdObject>& selected) const {
  const std::optional<Field> field = TableField(n);
  if (!field || selected.empty()) return nullptr;
  for (const EdObject& o : selected) {
    if (o.t != selected.front().t) return nullptr;
  }
  return FindFieldMeaning(selected.front().t, *field);
}

// Shapes one row for the current meaning. For listed types it also selects the value in the combo;
// text in the line edit is left to Refresh.
void ObjectInspector::ShowMeaning(int n, const FieldMeaning* m, const std::vector<EdObject>& selected, bool same) {
  const QString code = QString::fromLatin1(FieldNames[n]);
  QLineEdit* edit = fields_[n];
  QComboBox* combo = choices_[n];
  if (m == nullptr) {
    labels_[n]->setText(n >= FirstParameter && n < CmdField ? code : U("%1 (%2)").arg(U(PlainLabels[n]), code));
    QString why;
    bool oneGroup = !selected.empty();
    for (const EdObject& o : selected) oneGroup = oneGroup && o.t == selected.front().t;
    // A mixed or empty selection has no group to speak of; GroupFigure stands in and is among the
    // groups that get no remark.
    const int t = oneGroup ? selected.front().t : GroupFigure;
    if (n >= FirstParameter && n < CmdField && oneGroup && t != GroupFigure && t != GroupShot && t != GroupReadyMarker &&
        t != GroupBlast) {
      why = U("Игра это поле не читает; сценарий может хранить в нём своё.");
    }
    hints_[n]->setText(why);
    hints_[n]->setVisible(!why.isEmpty());
    edit->setToolTip(why);
    // The cast gives null for the command row, which has no validator. The full range is restored
    // because the widgets are reused and an earlier selection may have narrowed it.
    if (auto* range = qobject_cast<QIntValidator*>(const_cast<QValidator*>(edit->validator()))) {
      range->setRange(INT_MIN, INT_MAX);
    }
    edit->show();
    combo->hide();
    picks_[n]->hide();
    return;
  }
  labels_[n]->setText(U("%1 (%2)").arg(U(m->label), code));
  const QString hint = U("%1 Значения: %2.").arg(U(m->explain), FieldValuesText(*m));
  hints_[n]->setText(hint);
  hints_[n]->show();
  edit->setToolTip(hint);
  combo->setToolTip(hint);
  picks_[n]->setVisible(Picked(m->type) && !selected.empty());

  if (!ChosenFromList(m->type)) {
    if (auto* range = qobject_cast<QIntValidator*>(const_cast<QValidator*>(edit->validator()))) {
      if (m->type == FieldType::Number) {
        // A special value listed first may lie below the minimum: with min 0 and a first choice of
        // -1, the range becomes -1 to max.
        range->setRange(std::min(m->min, m->choices.empty() ? m->min : m->choices.front().value), m->max);
      } else {
        range->setRange(INT_MIN, INT_MAX);
      }
    }
    edit->show();
    combo->hide();
    return;
  }
  // The list: the listed values, then the kinds or levels.
  combo->clear();
  // The value travels as item data, so the wording of an entry can change without affecting what
  // Apply receives.
  for (const FieldChoice& c : m->choices) combo->addItem(U("%1 — %2").arg(c.value).arg(U(c.label)), c.value);
  if (m->type == FieldType::KindOf) {
    const int count = KindCount(picture_.catalogue(), m->kinds);
    for (int s = 0; s < count; ++s) {
      combo->addItem(U("%1 — %2").arg(s).arg(QStringFromCp1251(TypeName(picture_.catalogue(), m->kinds, s))), s);
    }
  } else if (m->type == FieldType::Level) {
    const CampaignData& data = doc_.data();
    if (canvas_.map() >= 0 && canvas_.map() < static_cast<int>(data.maps.size())) {
      const EdMap& map = data.maps[canvas_.map()];
      for (int l = 0; l < map.level_count(); ++l) {
        combo->addItem(U("%1 — %2").arg(l).arg(QStringFromCp1251(map.levels[l].name)), l);
      }
    }
  }
  if (!same) {
    combo->insertItem(0, U("разные"));
    combo->setCurrentIndex(0);
  } else {
    // same is true only when something is selected, so front() exists.
    const int32_t value = NumberOf(selected.front(), n);
    // The first match wins: a value that is both a listed choice and a kind is shown with the
    // choice's label, as choices were added first.
    int index = combo->findData(value);
    if (index < 0) {
      // A value the list lacks is shown as it is, so that nothing is hidden.
      combo->insertItem(0, U("%1 — нет в списке").arg(value), value);
      index = 0;
    }
    combo->setCurrentIndex(index);
  }
  edit->hide();
  combo->show();
}

// Rebuilds the whole panel from the canvas and the document, and copes with an empty selection, so
// it can be called after any change.
void ObjectInspector::Refresh() {
  const std::vector<EdObject> selected = canvas_.SelectedObjects();
  if (selected.empty()) {
    title_->setText(U("Ничего не выбрано"));
  } else if (selected.size() == 1) {
    const EdObject& o = selected.front();
    title_->setText(U("%1 (группа %2, вид %3)")
                        .arg(QStringFromCp1251(TypeName(picture_.catalogue(), o.t, o.s)))
                        .arg(o.t)
                        .arg(o.s));
  } else {
    title_->setText(U("Выбрано объектов: %1").arg(selected.size()));
  }
  for (int n = 0; n < FieldCount; ++n) {
    QLineEdit* edit = fields_[n];
    edit->setEnabled(!selected.empty());
    choices_[n]->setEnabled(!selected.empty());
    bool same = !selected.empty();
    // With nothing selected same stays false, which blanks the field below.
    for (const EdObject& o : selected) same = same && FieldText(o, n) == FieldText(selected.front(), n);
    // Comes before the skips below, which protect only the typed text; labels, hints and ranges
    // still follow the selection.
    ShowMeaning(n, MeaningOf(n, selected), selected, same);
    if (edit->hasFocus() && edit->isModified()) continue;  // do not overwrite what is being typed
    if (n == CmdField && !pending_.isEmpty()) continue;  // nor what was not taken
    edit->setText(same ? FieldText(selected.front(), n) : QString());
    edit->setPlaceholderText(selected.size() > 1 && !same ? U("разные") : QString());
  }
  // What the game keeps in the fields a campaign file has no place for.
  QStringList game;
  if (!selected.empty()) {
    for (Field f : {Field::Dir, Field::W}) {
      const FieldMeaning* m = FindFieldMeaning(selected.front().t, f);
      // A remark appears only if the table has one for the first object's group and every selected
      // object is of that group.
      bool one = m != nullptr;
      for (const EdObject& o : selected) one = one && o.t == selected.front().t;
      if (one) game << U("%1 (%2): %3").arg(U(m->label), FieldCode(f), U(m->explain));
    }
  }
  gameFields_->setText(game.join(QLatin1Char('\n')));
  gameFields_->setVisible(!game.isEmpty());

  stack_->clear();
  if (selected.empty()) return;
  // With several objects selected, the stack shows the cell of the first one.
  const std::vector<int> here = canvas_.ObjectsAt(QPoint(selected.front().x, selected.front().y));
  const EdLevel* lv = canvas_.CurrentLevel();
  for (int i : here) {
    const EdObject& o = lv->objects[i];
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture_.Icon(o.t, o.s))),
                                     U("%1.%2  %3").arg(o.t).arg(o.s).arg(QStringFromCp1251(TypeName(picture_.catalogue(), o.t, o.s))),
                                     stack_);
    // The item keeps the object's index in the level, which the click handler selects. It holds
    // until the next Refresh rebuilds the list.
    item->setData(Qt::UserRole, i);
    if (std::find(canvas_.selection().begin(), canvas_.selection().end(), i) != canvas_.selection().end()) {
      // Selecting from code does not raise itemClicked, so the canvas selection is not changed in
      // return.
      item->setSelected(true);
    }
  }
}

}  // namespace quorvex::editor
