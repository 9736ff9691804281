#include "ui/lobby_icons.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

#include "core/world/catalogue.h"
#include "net/lobby.h"

namespace quorvex {

QRgb RgbOfWindowsColour(uint32_t colour) {
  return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
              static_cast<int>((colour >> 16) & 0xFF));
}

QPixmap CharacterIcon(const QImage& sheet) {
  // The copy pads a small sheet with black, which the mask then hides.
  QImage square(LobbyIconSize, LobbyIconSize, QImage::Format_RGB32);
  square.fill(Qt::black);
  if (!sheet.isNull()) {
    QPainter painter(&square);
    painter.drawImage(0, 0, sheet.convertToFormat(QImage::Format_RGB32), 0, 0, LobbyIconSize,
                      LobbyIconSize);
  }
  QPixmap icon = QPixmap::fromImage(square);
  icon.setMask(QBitmap::fromImage(square.createMaskFromColor(qRgb(0, 0, 0), Qt::MaskInColor)));
  return icon;
}

QPixmap SideIcon(int side) {
  const std::optional<uint32_t> colour = SideColour(side);
  if (!colour) return QPixmap();
  QPixmap icon(LobbyIconSize, LobbyIconSize);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  // A small heraldic shield: flat top, pointed bottom.
  QPainterPath shield;
  shield.moveTo(2.5, 1.5);
  shield.lineTo(13.5, 1.5);
  shield.lineTo(13.5, 8.0);
  shield.quadTo(13.5, 12.5, 8.0, 14.5);
  shield.quadTo(2.5, 12.5, 2.5, 8.0);
  shield.closeSubpath();
  painter.setPen(QPen(QColor(32, 32, 32), 1.0));
  painter.setBrush(QColor::fromRgb(RgbOfWindowsColour(*colour)));
  painter.drawPath(shield);
  // A light band across the top so that dark sides still read as a shield.
  painter.setPen(QPen(QColor(255, 255, 255, 140), 1.0));
  painter.drawLine(QPointF(4.0, 3.5), QPointF(12.0, 3.5));
  return icon;
}

}  // namespace quorvex
