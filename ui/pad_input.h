// Game controllers read through SDL's controller interface: every
// controller plugged in, at start or later, feeds the one PadReader. SDL's
// event queue is polled on a timer of the main thread; SDL gets no signal
// handlers and no window of its own.
//
// The timer wakes the program only as often as it must: every few
// milliseconds while a controller is attached and the game is the active
// application, otherwise about once a second, which is enough to notice a
// controller plugged in. Controllers act only while one of the game's
// windows has the focus: what they do while the game is in the background is
// dropped, and whatever they held is let go as the game loses the focus.
#pragma once

#include <QObject>

#include <map>

class QTimer;

namespace quorvex {

class PadReader;

class PadInput : public QObject {
 public:
  // The poll timer's interval in milliseconds: while a controller is read,
  // and while the game only waits for one (or is in the background).
  static constexpr int ReadingInterval = 10;
  static constexpr int WaitingInterval = 1000;

  // reader: not owned, outlives this. Without SDL's controller support
  // (no joystick subsystem) nothing is read and Available() is false.
  explicit PadInput(PadReader& reader, QObject* parent = nullptr);
  ~PadInput() override;

  bool Available() const { return available_; }
  // The controllers open now.
  int Count() const { return static_cast<int>(pads_.size()); }
  // The poll timer's interval now (0 when nothing is read).
  int Interval() const;

  // Takes what the controllers did since the last poll (the timer calls this).
  void Poll();

 private:
  // Reads SDL's queue; the controls' events reach the reader only if act.
  void Read(bool act);
  void Retime();
  void StateChanged();

  PadReader& reader_;
  bool available_ = false;
  bool active_ = true;  // one of the game's windows has the focus
  QTimer* timer_ = nullptr;
  std::map<int, void*> pads_;  // SDL instance id -> SDL_GameController*
};

}  // namespace quorvex
