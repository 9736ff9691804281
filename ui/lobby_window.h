// The lobby window "Настройки игры": where a game is set up before it starts.
// Its controls show the session's lobby form (session.form, the own boxes)
// and the roster this machine received (session.received); every change the
// user makes goes into the form and then to the session's handler
// (EditNameChange, OptionsChanged, SetMode, DoConnectClick, DoStartClick,
// SpeedButton1Click, the slot menu's commands). The window lives for the
// whole run and is shown modally each time a campaign is opened.
#pragma once

#include <QDialog>
#include <QRgb>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "net/lobby.h"
#include "net/wire.h"

class QAction;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace quorvex {

class Session;
struct TMazeMaps;

// Where a side's own start points (its camp) lie on a map: "вверху слева",
// "в центре", "внизу"... from where they stand on average on the level of
// its first one, with ", уровень N" when the map has more levels. nullopt
// for a side without start points of its own.
std::optional<QString> CampPlace(const TMazeMaps& map, int32_t side);

// The side list's caption of `side`: its colour, and "— лагерь PLACE" when
// the map has camps and this side has one.
QString SideCaptionWithCamp(const TMazeMaps* map, int32_t side);

class TMPForm : public QDialog {
  Q_OBJECT

 public:
  // session outlives the window; lookupEndpoint is the official server
  // lookup's endpoint setting.
  TMPForm(Session& session, std::string lookupEndpoint, QWidget* parent = nullptr);
  ~TMPForm() override;

  // Redraws every control from session.form and session.received (the
  // session's LobbyChanged), then announces each roster label.
  void Refresh();

  // Shows the window and waits until it closes, as a modal dialog does, but
  // leaves the main window open to its frame's close button and "Выход":
  // the program must end however its window is closed, even while the lobby
  // is up. The main window turns its other commands off meanwhile
  // (shownChanged). Returns the result of done() (Accepted when a game
  // starts); -1 when the window is waiting already.
  int exec() override;

 Q_SIGNALS:
  // Roster label n (slot 0..15) now reads caption on colour: the main
  // window's scoreboard copies it.
  void slotLabelChanged(int slot, const QString& caption, QRgb colour);
  // The window was closed by the user while no game runs: the program ends.
  void quitRequested();
  // The window came up (true) or went (false).
  void shownChanged(bool shown);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FillCharacterLists();
  // Runs one of the session's handlers; an error it raises is shown in a box
  // captioned "Ошибка" and the action is abandoned. The controls are redrawn
  // after it either way.
  void Run(const std::function<void()>& handler);
  void RadioButton1Click(bool host);
  void EditSpeedDone();
  void StaticText9Click(int slot, const QPoint& at);
  void PopupMenu1Popup();
  bool Host() const;

  Session& session_;
  std::string lookupEndpoint_;
  QEventLoop* waiting_ = nullptr;  // exec's loop while it runs
  int menuSlot_ = 0;                          // the slot the slot menu works on
  std::array<QRgb, MaxSlots> labelColours_{};  // a side beyond 8 keeps the last one

  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QLineEdit* EditIP = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* DoConnect = nullptr;
  QPushButton* DoStart = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* EditName = nullptr;
  QLineEdit* EditPassword = nullptr;
  QComboBox* ComboBoxEx0 = nullptr;
  QComboBox* SideList = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QLineEdit* EditSpeed = nullptr;
  std::array<QLabel*, MaxSlots> StaticTexts{};
  std::array<QComboBox*, MaxSlots> ComboBoxes{};
  QMenu* PopupMenu1 = nullptr;
  std::array<QAction*, SideCount> SideItems{};  // N1 .. N8
  QMenu* ComputerMenu = nullptr;                // "Компьютер": a skill for a free slot
};

}  // namespace quorvex
