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

#include <string>

namespace quorvex {

class Session;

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

 Q_SIGNALS:
  // Roster label n (slot 0..15) now reads caption on colour: the main
  // window's scoreboard copies it.
  void slotLabelChanged(int slot, const QString& caption, QRgb colour);
  // The window was closed by the user while no game runs: the program ends.
  void quitRequested();
};

}  // namespace quorvex
