// The main window's game view: the 936 x 552 picture of the shown level,
// copied into the window in one piece on every paint.
//
// The view does not draw the level itself. Whoever renders gives it the
// picture to copy (SetPicture) and a hook that runs at the start of every
// paint (SetPaintHook), so the level is drawn exactly when the window paints:
// when the window system asks, when the "Игра" menu opens and at the end of
// every world step (TMain::RepaintView).
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace quorvex {

class GameView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int PictureWidth = 936;
  static constexpr int PictureHeight = 552;

  explicit GameView(QWidget* parent = nullptr);

  // The picture copied on every paint. Not owned: it must outlive the view
  // or be replaced first. nullptr goes back to the view's own picture, black
  // until something else is given.
  void SetPicture(const QImage* picture);
  const QImage& Picture() const { return picture_ != nullptr ? *picture_ : own_; }

  // Runs at the start of every paint, before the copy (the level drawing
  // and the labels it writes). Empty: the picture is copied as it is.
  void SetPaintHook(std::function<void()> hook) { paintHook_ = std::move(hook); }

  // A notice drawn over the picture, centred, one line per entry (empty: no
  // notice). It belongs to this window only: the picture and the world stay
  // as they are. Set from the paint hook it shows in that same paint;
  // otherwise call update().
  void SetNotice(const QStringList& lines) { notice_ = lines; }
  const QStringList& Notice() const { return notice_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintNotice(QPainter& painter);

  QImage own_;
  const QImage* picture_ = nullptr;
  std::function<void()> paintHook_;
  QStringList notice_;
};

}  // namespace quorvex
