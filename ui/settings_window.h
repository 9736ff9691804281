// The settings window TSetups ("Настройки"): the game speed, the 19 keys the
// player can set and the weapon kind of each weapon key; below them the
// sound's volume and mute box and what each control of a game controller
// does. It is created once at start-up, after the main window and before the
// lobby, reads setup.dat and options.ini then and keeps the game timer's
// interval, the key tables and the options for the whole run. Every time it
// closes it writes setup.dat, with the lobby's name, password, address and
// check boxes as they are at that moment, and options.ini (so do the lobby's
// start of a game and the program's end, through WriteSetup).
//
// Wiring: the main window opens it modally ("Настройки...") and pauses the
// game on the host while IsOpen() (openChanged); it runs its game timer on
// Interval() (intervalChanged) and reads its keys from Keys(). The lobby takes
// its first values from Setup().lobby, sets the host's speed with SetInterval
// and hands in its fields with SetLobbyFields.
#pragma once

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/settings/options_file.h"
#include "core/settings/setup_file.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace quorvex {

struct Game;
class KeyBox;

// The opacity of the fast picture over the slow one at a slider position:
// (500 - position) * 255 / 460, rounded; 255 at 40 ms, 0 at 500 ms. Positions
// outside 40..500 are taken at the nearest end.
int SpeedPictureOpacity(int position);

// The slow picture with the fast one blended over it at constant opacity
// (0..255) where the two overlap: each channel (fast * a + slow * (255 - a)) /
// 255, rounded. An empty image when there is no slow picture.
QImage BlendSpeedPictures(const QImage& slow, const QImage& fast, int opacity);

// The colour of the speed pictures that the window shows through: Windows
// colour value 0xFFFF00 (0x00BBGGRR), i.e. red 0, green 255, blue 255.
inline constexpr QRgb SpeedPictureKey = 0xFF00FFFFu;

class TSetups : public QDialog {
  Q_OBJECT

 public:
  // FormCreate. game (LocalPlayer, the weapon names of catalogue group 2) and
  // gameDir (pic/) outlive the window; setup.dat is in settingsDir (empty:
  // gameDir). speedParameter is command-line parameter 5 when given. keyPath
  // is the user's password key file. A bad setup.dat does not throw: see
  // ReadError.
  TSetups(Game& game, const std::string& gameDir, std::optional<std::string> speedParameter = std::nullopt,
          std::string keyPath = DefaultPasswordKeyPath(), QWidget* parent = nullptr,
          const std::string& settingsDir = {});
  ~TSetups() override;

  // The values read at start-up; interval and keys are kept current.
  const SetupFile& Setup() const { return setup_; }
  // Why setup.dat could not be read to its end, if so.
  const std::optional<GameError>& ReadError() const { return readError_; }
  // Shows ReadError in a modal box captioned "Ошибка"; nothing without one.
  void ShowReadError();

  // The game timer's interval in ms. SetInterval (the lobby, with the host's
  // speed) changes it without moving the slider, so closing the window
  // still writes the slider's value.
  int32_t Interval() const { return setup_.interval; }
  void SetInterval(int32_t ms);
  const KeyBindings& Keys() const { return setup_.keys; }

  // options.ini's values: the sound and the controller kept current by the
  // window's controls, the scale by SetScale.
  const GameOptions& Options() const { return options_; }
  // The view's scale (1..3), written to options.ini at once.
  void SetScale(int scale);

  // True from the window's showing to its closing.
  bool IsOpen() const { return open_; }

  // Where the lobby's fields come from when the window writes setup.dat;
  // without a provider the values read at start-up are written back.
  void SetLobbyFields(std::function<LobbyFields()> provider) { lobbyFields_ = std::move(provider); }

  // Writes setup.dat (the slider's interval, the keys and the lobby's fields
  // as they are now) and options.ini, as the window's closing does. The
  // lobby's start of a game and the program's end write them too, so that
  // what was typed into the lobby is kept. A file that cannot be written is
  // left as it was, silently.
  void WriteSetup() const;

  // The speed picture as the window shows it (before the key colour is
  // made transparent); empty without the pictures.
  const QImage& SpeedPicture() const { return speedPicture_; }

 Q_SIGNALS:
  void intervalChanged(int ms);
  void keysChanged();
  void soundChanged(int volume, bool muted);
  void padChanged();
  void openChanged(bool open);

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormClose
  void paintEvent(QPaintEvent* event) override;  // FormPaint

 private:
  void BuildControls();
  void ShowValues();
  void TrackBar1Change(int position);
  void HotKey1Change();
  void ComboBox1Change(int tag, int index);
  void RedrawSpeedPicture();
  void BuildOptionControls();
  void ShowOptions();

  Game& game_;
  std::string gameDir_;
  std::string settingsDir_;
  std::string keyPath_;
  SetupFile setup_;
  GameOptions options_;
  std::optional<GameError> readError_;
  std::function<LobbyFields()> lobbyFields_;
  bool open_ = false;
  bool listsLive_ = false;  // the weapon lists change LocalPlayer once shown

  QImage slowPicture_, fastPicture_;
  QImage speedPicture_;  // the working bitmap
  QImage speedShown_;    // the same with the key colour transparent

  QSlider* TrackBar1 = nullptr;
  std::array<KeyBox*, 19> HotKeys{};
  std::array<QComboBox*, 10> ComboBoxes{};
  QSlider* VolumeBar = nullptr;
  QCheckBox* MuteBox = nullptr;
  std::array<QComboBox*, PadControlCount> PadBoxes{};
};

}  // namespace quorvex
