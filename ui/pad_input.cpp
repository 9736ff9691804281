#include "ui/pad_input.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <SDL.h>

#include "ui/pad_reader.h"

namespace quorvex {
namespace {

// SDL's buttons in PadControl terms; -1 for the ones the game leaves alone.
int ControlOfButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadControl::A);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadControl::B);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadControl::X);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadControl::Y);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadControl::Back);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadControl::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(PadControl::LeftStickPress);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(PadControl::RightStickPress);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadControl::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadControl::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadControl::DPadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadControl::DPadRight);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadControl::DPadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadControl::DPadLeft);
    default: return -1;
  }
}

// One of the game's windows has the focus (a program without windows has
// nothing else to judge by and always reads).
bool GameIsActive() {
  return qGuiApp == nullptr ||
         (QGuiApplication::applicationState() == Qt::ApplicationActive && QGuiApplication::focusWindow() != nullptr);
}

}  // namespace

PadInput::PadInput(PadReader& reader, QObject* parent) : QObject(parent), reader_(reader) {
  // The game's own handlers (Ctrl+C ends a server) stay in place.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL has no window of ours to judge the focus by: it must not hold events
  // back. The game judges by its own windows (GameIsActive).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!available_) return;
  timer_ = new QTimer(this);
  timer_->setInterval(WaitingInterval);
  connect(timer_, &QTimer::timeout, this, &PadInput::Poll);
  active_ = GameIsActive();
  if (qGuiApp != nullptr) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PadInput::StateChanged);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &PadInput::StateChanged);
  }
  timer_->start();
}

PadInput::~PadInput() {
  if (!available_) return;
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int PadInput::Interval() const { return timer_ != nullptr ? timer_->interval() : 0; }

void PadInput::Retime() {
  if (timer_ == nullptr) return;
  const int interval = !pads_.empty() && active_ ? ReadingInterval : WaitingInterval;
  if (timer_->interval() != interval) timer_->setInterval(interval);
}

void PadInput::StateChanged() {
  const bool active = GameIsActive();
  if (!available_ || active == active_) return;  // the focus went from one of the game's windows to another
  active_ = active;
  // Whatever the controllers did while the game was in the background is
  // dropped, and on leaving it what they hold is let go: a button held as
  // the player switches to another program does not stay down in the game.
  Read(false);
  if (!active) reader_.ReleaseAll();
  Retime();
}

void PadInput::Poll() {
  if (!available_) return;
  StateChanged();
  Read(active_);
  Retime();
}

void PadInput::Read(bool act) {
  SDL_Event event;
  int stickX = 0, stickY = 0;
  bool stickMoved = false;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
          pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED: {
        const auto it = pads_.find(event.cdevice.which);
        if (it != pads_.end()) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          pads_.erase(it);
        }
        reader_.ReleaseAll();
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        if (!act) break;
        const int control = ControlOfButton(event.cbutton.button);
        if (control >= 0) reader_.Control(static_cast<PadControl>(control), event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        if (!act) break;
        const auto pad = pads_.find(event.caxis.which);
        if (pad == pads_.end()) break;
        auto* controller = static_cast<SDL_GameController*>(pad->second);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
          stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
          stickMoved = true;
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
          reader_.Trigger(PadControl::LeftTrigger, event.caxis.value);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
          reader_.Trigger(PadControl::RightTrigger, event.caxis.value);
        }
        break;
      }
      default:
        break;
    }
  }
  if (stickMoved) reader_.Stick(stickX, stickY);
}

}  // namespace quorvex
