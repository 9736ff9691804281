#include "ui/editor/object_palette.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "core/world/catalogue.h"
#include "core/world/text.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/validation.h"

namespace quorvex::editor {
namespace {

constexpr int TypeRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;
constexpr int IconSize = 32;

// The picture on a dark square, shrunk to fit when it is larger.
QIcon PaletteIcon(const QImage& picture) {
  QImage icon(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(40, 40, 40));
  if (!picture.isNull()) {
    QPainter painter(&icon);
    const QImage fitted = picture.width() > IconSize ? picture.scaled(IconSize, IconSize, Qt::KeepAspectRatio)
                                                     : picture;
    painter.drawImage((IconSize - fitted.width()) / 2, (IconSize - fitted.height()) / 2, fitted);
  }
  return QIcon(QPixmap::fromImage(icon));
}

}  // namespace

ObjectPalette::ObjectPalette(const LevelPicture& picture, QWidget* parent)
    : QWidget(parent), search_(new QLineEdit(this)), list_(new QListWidget(this)) {
  search_->setObjectName(QStringLiteral("PaletteSearch"));
  search_->setPlaceholderText(QString::fromUtf8("Поиск по названию"));
  search_->setClearButtonEnabled(true);
  list_->setObjectName(QStringLiteral("PaletteList"));
  list_->setIconSize(QSize(IconSize, IconSize));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(search_);
  layout->addWidget(list_);

  const auto& groups = picture.catalogue().ObjectTypes;
  for (int t = 0; t < static_cast<int>(groups.size()); ++t) {
    if (!CampaignCanPlace(t)) continue;
    for (int s = 0; s < static_cast<int>(groups[t].size()); ++s) {
      const QString name = QStringFromCp1251(groups[t][s].name);
      auto* item = new QListWidgetItem(PaletteIcon(picture.Icon(t, s)), QStringLiteral("%1.%2  %3").arg(t).arg(s).arg(name));
      item->setData(TypeRole, t);
      item->setData(KindRole, s);
      item->setToolTip(name);
      list_->addItem(item);
    }
  }
  connect(search_, &QLineEdit::textChanged, this, &ObjectPalette::Filter);
  connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item != nullptr) Q_EMIT TypeChosen(item->data(TypeRole).toInt(), item->data(KindRole).toInt());
  });
}

void ObjectPalette::Filter(const QString& text) {
  const QString wanted = text.trimmed();
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    const QString number = QStringLiteral("%1.%2").arg(item->data(TypeRole).toInt()).arg(item->data(KindRole).toInt());
    const bool match = wanted.isEmpty() || item->toolTip().contains(wanted, Qt::CaseInsensitive) ||
                       number == wanted || number.startsWith(wanted + QLatin1Char('.'));
    item->setHidden(!match);
  }
}

}  // namespace quorvex::editor
