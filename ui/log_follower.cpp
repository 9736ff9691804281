#include "ui/log_follower.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

namespace quorvex {

LogFollower::LogFollower(QPlainTextEdit& view) : QObject(&view), view_(view) {
  setObjectName(QStringLiteral("LogFollower"));
  mark_ = new QToolButton(view.viewport());
  mark_->setObjectName(QStringLiteral("NewLinesMark"));
  mark_->setText(QString::fromUtf8("▼ новые строки"));
  mark_->setToolTip(QString::fromUtf8("Пришли новые сообщения: щёлкните, чтобы перейти к ним"));
  mark_->setFocusPolicy(Qt::NoFocus);
  mark_->setCursor(Qt::PointingHandCursor);
  mark_->hide();
  connect(mark_, &QToolButton::clicked, this, &LogFollower::ScrollToEnd);

  QScrollBar* bar = view.verticalScrollBar();
  // New text grows the range and leaves the value: a view that was at the
  // end is moved on to the new end.
  connect(bar, &QScrollBar::rangeChanged, this, [this] { RangeChanged(); });
  connect(bar, &QScrollBar::valueChanged, this, [this](int value) { Scrolled(value); });
}

bool LogFollower::NewLinesMarked() const { return !mark_->isHidden(); }

void LogFollower::ScrollToEnd() {
  following_ = true;
  mark_->hide();
  QScrollBar* bar = view_.verticalScrollBar();
  adjusting_ = true;
  bar->setValue(bar->maximum());
  adjusting_ = false;
}

void LogFollower::RangeChanged() {
  if (following_) {
    ScrollToEnd();
    return;
  }
  QScrollBar* bar = view_.verticalScrollBar();
  // A log cleared or rewritten shorter may leave the reader at its end.
  if (bar->value() >= bar->maximum()) {
    ScrollToEnd();
    return;
  }
  PlaceMark();
  mark_->show();
  mark_->raise();
}

void LogFollower::Scrolled(int value) {
  if (adjusting_) return;
  following_ = value >= view_.verticalScrollBar()->maximum();
  if (following_) mark_->hide();
}

void LogFollower::PlaceMark() {
  mark_->adjustSize();
  const QWidget* port = view_.viewport();
  mark_->move(port->width() - mark_->width() - 2, port->height() - mark_->height() - 2);
}

}  // namespace quorvex
