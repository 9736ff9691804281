/*
 * Fills the list once, in the constructor, with a heading row and then the kind rows of each
 * offered group; after that, searching only hides and shows rows. Everything the search needs is
 * stored in the rows' data roles, already folded to lower case, so a keystroke in the search line
 * runs Filter over the rows without going back to the catalogue. Filter relies on the row order,
 * since a kind belongs to the nearest heading above it. A change of the current row to a kind is
 * passed on as TypeChosen with the two numbers kept in that row.
 */
#include "ui/editor/object_palette.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/world/catalogue.h"
#include "core/world/groups.h"
#include "core/world/text.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/validation.h"

namespace quorvex::editor {
namespace {

// The roles under which a row carries its data. A heading gets no NameRole, which is never read
// from it because Filter handles headings before it looks at names.
constexpr int TypeRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;  // -1 on a heading
constexpr int NameRole = Qt::UserRole + 2;   // the kind's name as the search compares it
constexpr int WordsRole = Qt::UserRole + 3;  // the group's words, likewise
constexpr int IconSize = 32;

// An entry adds words to a group and does not decide whether the group is offered: that is
// PaletteOffers' choice. A group without an entry still gets a numbered heading and can be found
// by it.
struct GroupWords {
  int t;
  const char* heading;  // UTF-8
  const char* words;    // more words an author may look for, UTF-8
};

// What authors call the things of each group, beside the catalogue's own names.
const GroupWords Groups[] = {
    {GroupMonster, "Монстры", "монстр чудовище враг зверь противник"},
    {GroupTurret, "Турели", "турель пушка стрелок"},
    {GroupCave, "Пещеры и логова", "пещера логово вход грот нора"},
    {GroupAmmo, "Боеприпасы", "боеприпас патроны оружие"},
    {GroupMana, "Мана", "мана магия"},
    {GroupGold, "Золото", "золото деньги монеты клад сокровище"},
    {GroupCheckpoint, "КПП", "кпп контрольный пункт пост плата"},
    {GroupTools, "Инструменты", "инструменты ремонт"},
    {GroupMine, "Мины", "мина ловушка"},
    {GroupBox, "Ящики", "ящик коробка"},
    {GroupObstacle, "Препятствия", "препятствие преграда барьер силовое поле"},
    {GroupSwitch, "Рычаги", "рычаг переключатель выключатель кнопка"},
    {GroupOxygen, "Кислород", "кислород воздух баллон"},
    {GroupLatentObstacle, "Скрытые препятствия", "скрытое препятствие ловушка"},
    {GroupTeleport, "Телепорты", "телепорт портал"},
    {GroupArmour, "Броня", "броня доспехи защита"},
    {GroupDecoration, "Украшения", "украшение декорация"},
    {GroupInvisibility, "Невидимость", "невидимость"},
    {GroupWand, "Жезлы", "жезл посох волшебная палочка заклинание"},
    {GroupPassage, "Переходы", "переход проход лестница уровень"},
    {GroupDoor, "Двери", "дверь замок ворота"},
    {GroupKey, "Ключи", "ключ"},
    {GroupMapGoal, "Цели карты", "цель выход финиш конец карты"},
    {GroupPowderBarrel, "Взрывающиеся бочки", "бочка порох взрывчатка"},
    {GroupItem, "Предметы", "предмет вещь"},
    {GroupIronBarrel, "Тяжёлые бочки", "бочка железная тяжёлая"},
    {GroupWoodenBarrel, "Лёгкие бочки", "бочка деревянная лёгкая"},
    {GroupFragile, "Хрупкие вещи", "хрупкое"},
    {GroupFloorPattern, "Узоры пола", "узор пол плитка"},
    {GroupRune, "Руны", "руна знак символ"},
    {GroupStatue, "Изваяния", "изваяние статуя"},
    {GroupThicket, "Заросли", "заросли кусты растения"},
};

// Null for a group that has no entry in Groups; both callers test for it and fall back to less
// text.
const GroupWords* WordsOf(int t) {
  for (const GroupWords& g : Groups) {
    if (g.t == t) return &g;
  }
  return nullptr;
}

// Text as the search compares it.
QString Folded(QString text) { return text.toLower().replace(QChar(0x0451), QChar(0x0435)); }

// The picture on a dark square, shrunk to fit when it is larger.
QIcon PaletteIcon(const QImage& picture) {
  QImage icon(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(40, 40, 40));
  // A null picture leaves the plain dark square, so the row keeps an icon of the same size as the
  // others.
  if (!picture.isNull()) {
    QPainter painter(&icon);
    const QImage fitted = picture.width() > IconSize ? picture.scaled(IconSize, IconSize, Qt::KeepAspectRatio)
                                                     : picture;
    // Centres the picture: one of 20 by 10 is drawn at (6, 11), and one of 64 by 32 is first
    // scaled to 32 by 16 and drawn at (0, 8).
    painter.drawImage((IconSize - fitted.width()) / 2, (IconSize - fitted.height()) / 2, fitted);
  }
  return QIcon(QPixmap::fromImage(icon));
}

}  // namespace

bool PaletteOffers(int t) {
  return CampaignCanPlace(t) && t != GroupShot && t != GroupReadyMarker && t != GroupBlast;
}

QString GroupHeading(int t) {
  const GroupWords* g = WordsOf(t);
  return g != nullptr ? QString::fromUtf8(g->heading) : QString::fromUtf8("Группа %1").arg(t);
}

ObjectPalette::ObjectPalette(const LevelPicture& picture, QWidget* parent)
    : QWidget(parent), search_(new QLineEdit(this)), list_(new QListWidget(this)) {
  search_->setObjectName(QStringLiteral("PaletteSearch"));
  search_->setPlaceholderText(QString::fromUtf8("Поиск: название, группа или номер"));
  search_->setClearButtonEnabled(true);
  list_->setObjectName(QStringLiteral("PaletteList"));
  list_->setIconSize(QSize(IconSize, IconSize));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(search_);
  layout->addWidget(list_);

  const auto& groups = picture.catalogue().ObjectTypes;
  // The index in ObjectTypes is the group number itself, so a skipped group leaves a gap in the
  // numbers shown and does not shift the later ones. A group without kinds gets no heading.
  for (int t = 0; t < static_cast<int>(groups.size()); ++t) {
    if (!PaletteOffers(t) || groups[t].empty()) continue;
    const GroupWords* words = WordsOf(t);
    const QString heading = GroupHeading(t);
    // The heading's own words are searchable along with the extra ones, so a group with no entry
    // in Groups still answers to its fallback heading.
    const QString groupWords = heading + QLatin1Char(' ') + (words != nullptr ? QString::fromUtf8(words->words) : QString());
    // Constructing an item with list_ as its parent appends it to the list. The heading must
    // therefore be made before its kinds, or Filter would count them under the previous group.
    auto* head = new QListWidgetItem(QStringLiteral("%1. %2").arg(t).arg(heading), list_);
    head->setData(TypeRole, t);
    head->setData(KindRole, -1);
    head->setData(WordsRole, Folded(groupWords).split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // Enabled but not selectable: a heading keeps its normal look and cannot be picked as a kind.
    head->setFlags(Qt::ItemIsEnabled);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    head->setBackground(list_->palette().alternateBase());
    for (int s = 0; s < static_cast<int>(groups[t].size()); ++s) {
      const QString name = QStringFromCp1251(groups[t][s].name);
      auto* item = new QListWidgetItem(PaletteIcon(picture.Icon(t, s)), QStringLiteral("%1.%2  %3").arg(t).arg(s).arg(name), list_);
      item->setData(TypeRole, t);
      item->setData(KindRole, s);
      item->setData(NameRole, Folded(name));
      // Each kind carries a copy of its group's words, so Filter can judge a row without looking
      // up its heading.
      item->setData(WordsRole, head->data(WordsRole));
      item->setToolTip(name + QStringLiteral(" (") + heading + QLatin1Char(')'));
    }
  }
  connect(search_, &QLineEdit::textChanged, this, &ObjectPalette::Filter);
  // Reacts to the current row changing, whether by mouse or keyboard. The item is null when no row
  // is current any more, and a heading can have no kind to announce, so both are passed over.
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item != nullptr && !IsHeading(item)) {
      Q_EMIT TypeChosen(item->data(TypeRole).toInt(), item->data(KindRole).toInt());
    }
  });
}

// Relies on every heading setting KindRole to -1: a missing value would read as 0 and make the row
// pass for a kind.
bool ObjectPalette::IsHeading(const QListWidgetItem* item) { return item->data(KindRole).toInt() < 0; }

void ObjectPalette::Filter(const QString& text) {
  // Folded in the same way as the stored names and words, since the comparisons below are exact.
  // An empty or blank line gives no words, and all_of over none is true, so every row shows again.
  const QStringList wanted = Folded(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QListWidgetItem* heading = nullptr;
  bool headingShown = false;
  // Whether a heading shows is known only after its last kind, so it is settled when the next
  // heading comes, and once more after the loop for the last group. Before the first heading there
  // is nothing to settle.
  auto closeGroup = [&] {
    if (heading != nullptr) heading->setHidden(!headingShown);
  };
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    if (IsHeading(item)) {
      closeGroup();
      heading = item;
      headingShown = false;
      continue;
    }
    const QString number = QStringLiteral("%1.%2").arg(item->data(TypeRole).toInt()).arg(item->data(KindRole).toInt());
    const QString name = item->data(NameRole).toString();
    const QStringList words = item->data(WordsRole).toStringList();
    // A part of the name, the start of a group's word ("ключ" is no
    // switch's "выключатель"), or the numbers.
    auto matches = [&](const QString& w) {
      // The dot keeps numbers whole: "2" finds 2.0 and 2.15 but not 21.0, and "2.1" finds 2.1 but
      // not 2.10. As names are searched too, a kind with that digit in its name also matches.
      if (name.contains(w) || number == w || number.startsWith(w + QLatin1Char('.'))) return true;
      return std::any_of(words.begin(), words.end(), [&w](const QString& word) { return word.startsWith(w); });
    };
    // Each word may match in its own way, one by the name and another by the group or number, but
    // one word without a match hides the row.
    const bool match = std::all_of(wanted.begin(), wanted.end(), matches);
    item->setHidden(!match);
    headingShown = headingShown || match;
  }
  closeGroup();
}

}  // namespace quorvex::editor
