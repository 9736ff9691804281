#include "ui/editor/object_fields_panel.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <climits>
#include <optional>

#include "core/world/catalogue.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/level_canvas.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/text_checks.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const FieldNames[ObjectInspector::FieldCount] = {"t", "s", "x", "y", "v0", "v1", "v2",
                                                             "v3", "v4", "v5", "cmd"};

int32_t& NumberField(EdObject& o, int n) {
  switch (n) {
    case 0: return o.t;
    case 1: return o.s;
    case 2: return o.x;
    case 3: return o.y;
    default: return o.v[static_cast<size_t>(n - 4)];
  }
}

QString FieldText(const EdObject& o, int n) {
  if (n == ObjectInspector::CmdField) return QStringFromCp1251(o.cmd);
  return QString::number(NumberField(const_cast<EdObject&>(o), n));
}

}  // namespace

ObjectInspector::ObjectInspector(CampaignDocument& doc, LevelCanvas& canvas, const LevelPicture& picture,
                                 QWidget* parent)
    : QWidget(parent), doc_(doc), canvas_(canvas), picture_(picture), title_(new QLabel(this)),
      notice_(new QLabel(this)),
      stack_(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  title_->setWordWrap(true);
  layout->addWidget(title_);
  auto* form = new QFormLayout;
  for (int n = 0; n < FieldCount; ++n) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Field_%1").arg(QString::fromLatin1(FieldNames[n])));
    if (n != CmdField) edit->setValidator(new QIntValidator(INT_MIN, INT_MAX, edit));
    connect(edit, &QLineEdit::editingFinished, this, [this, n, edit] {
      if (!edit->isModified()) return;
      edit->setModified(false);
      Apply(n, edit->text());
    });
    form->addRow(QString::fromLatin1(FieldNames[n]), edit);
    fields_[n] = edit;
  }
  layout->addLayout(form);
  notice_->setObjectName(QStringLiteral("InspectorNotice"));
  notice_->setWordWrap(true);
  notice_->setTextFormat(Qt::PlainText);
  notice_->setStyleSheet(QStringLiteral("color: #b00000"));
  notice_->hide();
  layout->addWidget(notice_);
  layout->addWidget(new QLabel(U("Объекты на клетке:"), this));
  stack_->setObjectName(QStringLiteral("CellStack"));
  layout->addWidget(stack_, 1);
  connect(stack_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    canvas_.SetSelection({item->data(Qt::UserRole).toInt()});
  });
  connect(&canvas_, &LevelCanvas::SelectionChanged, this, [this] {
    // A command that was not taken belonged to the objects chosen before.
    pending_.clear();
    notice_->hide();
    Refresh();
  });
  connect(&doc_, &CampaignDocument::Changed, this, [this](Change what) {
    if (what == Change::Objects || what == Change::Structure) Refresh();
  });
  Refresh();
}

void ObjectInspector::Apply(int n, const QString& text) {
  const EdLevel* lv = canvas_.CurrentLevel();
  if (lv == nullptr || canvas_.selection().empty()) return;
  std::vector<EdObject> objects = lv->objects;
  std::optional<int32_t> number;
  if (n != CmdField) {
    bool ok = false;
    number = text.toInt(&ok);
    if (!ok) return;
  } else {
    pending_ = LostCharactersMessage(text);
    notice_->setText(pending_);
    notice_->setVisible(!pending_.isEmpty());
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
  Refresh();
}

void ObjectInspector::Refresh() {
  const std::vector<EdObject> selected = canvas_.SelectedObjects();
  if (selected.empty()) {
    title_->setText(U("Ничего не выбрано"));
  } else if (selected.size() == 1) {
    const EdObject& o = selected.front();
    title_->setText(QStringFromCp1251(TypeName(picture_.catalogue(), o.t, o.s)));
  } else {
    title_->setText(U("Выбрано объектов: %1").arg(selected.size()));
  }
  for (int n = 0; n < FieldCount; ++n) {
    QLineEdit* edit = fields_[n];
    edit->setEnabled(!selected.empty());
    bool same = !selected.empty();
    for (const EdObject& o : selected) same = same && FieldText(o, n) == FieldText(selected.front(), n);
    if (edit->hasFocus() && edit->isModified()) continue;  // do not overwrite what is being typed
    if (n == CmdField && !pending_.isEmpty()) continue;  // nor what was not taken
    edit->setText(same ? FieldText(selected.front(), n) : QString());
    edit->setPlaceholderText(selected.size() > 1 && !same ? U("разные") : QString());
  }

  stack_->clear();
  if (selected.empty()) return;
  const std::vector<int> here = canvas_.ObjectsAt(QPoint(selected.front().x, selected.front().y));
  const EdLevel* lv = canvas_.CurrentLevel();
  for (int i : here) {
    const EdObject& o = lv->objects[i];
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture_.Icon(o.t, o.s))),
                                     U("%1.%2  %3").arg(o.t).arg(o.s).arg(QStringFromCp1251(TypeName(picture_.catalogue(), o.t, o.s))),
                                     stack_);
    item->setData(Qt::UserRole, i);
    if (std::find(canvas_.selection().begin(), canvas_.selection().end(), i) != canvas_.selection().end()) {
      item->setSelected(true);
    }
  }
}

}  // namespace quorvex::editor
