#include "ui/game_view.h"

#include <QPainter>

namespace quorvex {

GameView::GameView(QWidget* parent)
    : QWidget(parent), own_(PictureWidth, PictureHeight, QImage::Format_RGB32) {
  own_.fill(Qt::black);
  setFixedSize(PictureWidth, PictureHeight);
  // The copy covers the whole view: Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GameView::SetPicture(const QImage* picture) {
  picture_ = picture;
  update();
}

void GameView::paintEvent(QPaintEvent*) {
  if (paintHook_) paintHook_();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, Picture());
  if (!notice_.isEmpty()) PaintNotice(painter);
}

// A dark band across the middle of the view with the lines in white, the
// first one larger: readable over any level.
void GameView::PaintNotice(QPainter& painter) {
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal size = font().pointSizeF() > 0 ? font().pointSizeF() : 9;
  QFont title = font();
  title.setBold(true);
  title.setPointSizeF(size * 2);
  QFont body = font();
  body.setPointSizeF(size * 1.25);
  const QFontMetrics titleMetrics(title);
  const QFontMetrics bodyMetrics(body);
  const int gap = 8;
  int height = titleMetrics.height();
  for (qsizetype i = 1; i < notice_.size(); ++i) height += gap + bodyMetrics.height();
  const int padding = 24;
  const QRect band(0, (PictureHeight - height) / 2 - padding, PictureWidth, height + 2 * padding);
  painter.fillRect(band, QColor(0, 0, 0, 190));
  painter.setPen(Qt::white);
  int y = band.top() + padding;
  for (qsizetype i = 0; i < notice_.size(); ++i) {
    const bool first = i == 0;
    painter.setFont(first ? title : body);
    const int lineHeight = first ? titleMetrics.height() : bodyMetrics.height();
    painter.drawText(QRect(0, y, PictureWidth, lineHeight), Qt::AlignCenter, notice_[i]);
    y += lineHeight + gap;
  }
}

}  // namespace quorvex
