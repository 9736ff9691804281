// Game controllers read through SDL's controller interface: every
// controller plugged in, at start or later, feeds the one PadReader. SDL's
// event queue is polled on a timer of the main thread; SDL gets no signal
// handlers and no window of its own.
#pragma once

#include <QObject>

#include <map>

class QTimer;

namespace quorvex {

class PadReader;

class PadInput : public QObject {
 public:
  // reader: not owned, outlives this. Without SDL's controller support
  // (no joystick subsystem) nothing is read and Available() is false.
  explicit PadInput(PadReader& reader, QObject* parent = nullptr);
  ~PadInput() override;

  bool Available() const { return available_; }
  // The controllers open now.
  int Count() const { return static_cast<int>(pads_.size()); }

 private:
  void Poll();

  PadReader& reader_;
  bool available_ = false;
  QTimer* timer_ = nullptr;
  std::map<int, void*> pads_;  // SDL instance id -> SDL_GameController*
};

}  // namespace quorvex
