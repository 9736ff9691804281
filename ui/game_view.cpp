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

void GameView::SetServerMode(bool serverMode) {
  serverMode_ = serverMode;
  // A server's view stays empty, so Qt clears it.
  setAttribute(Qt::WA_OpaquePaintEvent, !serverMode);
}

void GameView::paintEvent(QPaintEvent*) {
  if (serverMode_) return;
  if (paintHook_) paintHook_();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, Picture());
}

}  // namespace quorvex
