// Keeps a message log's view on its newest line while the reader is there.
// A reader who scrolled up to read an older line stays where he is as new
// lines come; a mark in the view's corner then says there are new ones,
// and goes once he is back at the end (scrolling down, or a click on it).
#pragma once

#include <QObject>

class QPlainTextEdit;
class QToolButton;

namespace quorvex {

class LogFollower : public QObject {
  Q_OBJECT

 public:
  // Follows `view` (its parent: it lives as long as the view).
  explicit LogFollower(QPlainTextEdit& view);

  // The view shows the log's end and keeps following it.
  bool Following() const { return following_; }
  // New lines came while the reader was higher up.
  bool NewLinesMarked() const;
  // Back to the end: following again, the mark gone.
  void ScrollToEnd();

 private:
  void RangeChanged();
  void Scrolled(int value);
  void PlaceMark();

  QPlainTextEdit& view_;
  QToolButton* mark_ = nullptr;
  bool following_ = true;
  bool adjusting_ = false;  // the follower moves the bar itself
};

}  // namespace quorvex
