// quorvex: the game, the host, the client and the dedicated server.
//   quorvex [CAMPAIGN [MATCH_TICKS [IDLE_MATCH_TICKS [PORT [SPEED]]]]]
// MATCH_TICKS >= 0 makes a dedicated server. Without a display a dedicated
// server runs on Qt's offscreen platform; its window then never shows, and
// its boxes go to stderr.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/game/game.h"
#include "core/settings/setup_file.h"
#include "core/world/errors.h"
#include "core/world/text.h"
#include "net/command_line.h"
#include "net/lookup.h"
#include "net/session.h"
#include "ui/lobby_window.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"
#include "ui/window_host.h"
#include "ui/window_view.h"

namespace quorvex {
namespace {

bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

QStringList Parameters(int argc, char** argv) {
  QStringList parameters;
  for (int i = 1; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
  return parameters;
}

// The lobby's own boxes start from setup.dat and the game timer's interval.
void FillLobbyForm(LobbyForm& form, const SetupFile& setup, int32_t interval) {
  form.name = setup.lobby.name;
  form.password = setup.lobby.password;
  form.address = setup.lobby.address;
  form.friendlyFire = setup.lobby.friendlyFire;
  form.noChanges = setup.lobby.rosterLocked;
  form.speedText = std::to_string(interval);
}

LobbyFields FieldsOf(const LobbyForm& form) {
  LobbyFields fields;
  fields.name = form.name;
  fields.password = form.password;
  fields.address = form.address;
  fields.friendlyFire = form.friendlyFire;
  fields.rosterLocked = form.noChanges;
  return fields;
}

int Run(int argc, char** argv) {
  const CommandLine line = ReadCommandLine(Parameters(argc, argv));
  const bool unattended = line.DedicatedServer() && !HasDisplay();
  if (!HasDisplay()) {
    if (!line.DedicatedServer()) {
      std::fprintf(stderr,
                   "quorvex: no display found (DISPLAY is not set).\n"
                   "Run it on a desktop, or without one under a virtual display:\n"
                   "  xvfb-run -a ./quorvex map/first.mmc\n"
                   "A dedicated server needs no display: ./quorvex map/first.mmc 0\n");
      return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (unattended && (line.campaign.empty() || !QFileInfo(QString::fromStdString(line.campaign)).isFile())) {
    std::fprintf(stderr, "quorvex: a dedicated server needs an existing campaign file as parameter 1\n");
    return 2;
  }

  QApplication app(argc, argv);
  TMain window;
  try {
    window.FormCreate(app.arguments(), QCoreApplication::applicationFilePath());
  } catch (const GameError& e) {
    std::fprintf(stderr, "%s\n", Utf8FromCp1251(e.what()).c_str());
    if (!unattended) QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"), QStringFromCp1251(e.what()));
    return 1;
  }
  Game& game = window.game();

  std::optional<std::string> speedParameter;
  if (argc > 5) speedParameter = argv[5];
  TSetups settings(game, game.GameDir, speedParameter, DefaultPasswordKeyPath(), &window);
  if (settings.ReadError()) {
    if (unattended) {
      std::fprintf(stderr, "%s\n", Utf8FromCp1251(settings.ReadError()->what()).c_str());
    } else {
      settings.ShowReadError();
    }
  }
  window.SetKeyBindings(&settings.Keys());

  SessionOptions options;
  options.port = line.port;
  options.matchTicks = line.matchTicks;
  options.idleMatchTicks = line.idleMatchTicks;
  options.speed = settings.Interval();
  options.gameTimer = window.Timer1();
  WindowView view(window, settings);
  Session session(game, view, options);
  FillLobbyForm(session.form, settings.Setup(), settings.Interval());
  TMPForm lobby(session, LookupEndpoint(game.GameDir), &window);
  view.Attach(session, lobby);
  settings.SetLobbyFields([&session] { return FieldsOf(session.form); });

  QObject::connect(&lobby, &TMPForm::slotLabelChanged, &window, [&window](int slot, const QString& caption, QRgb colour) {
    window.SetSlotCaption(slot, caption);
    window.SetSlotColour(slot, colour);
  });
  // Closing the lobby before a game starts ends the program.
  QObject::connect(&lobby, &TMPForm::quitRequested, &window, [&window] {
    QTimer::singleShot(0, &window, &QWidget::close);
  });
  QObject::connect(&window, &TMain::RestartRequested, &window, [&session, &view] {
    try {
      session.N2Click(true);
    } catch (const GameError& e) {
      view.ShowError(ErrorCaption(), e.what());
    }
  });
  QObject::connect(&window, &TMain::SettingsRequested, &settings, [&settings] { settings.exec(); });
  QObject::connect(&settings, &TSetups::intervalChanged, &window, [&game, &window](int ms) {
    game.Speed = ms;
    window.Timer1()->setInterval(std::max(1, ms));
  });
  window.SetCampaignOpener([&session, &game, unattended](const std::string& path) {
    try {
      session.OpenCampaign(path);
    } catch (const GameError&) {
      if (unattended) QCoreApplication::exit(1);  // nobody is there to choose again
      throw;
    }
    if (!game.ServerMode) return;
    if (session.ServerListening()) {
      std::printf("quorvex: server on port %u\n", static_cast<unsigned>(session.ServerPort()));
      std::fflush(stdout);
    } else if (unattended) {
      QCoreApplication::exit(1);  // nobody is there to pick another port
    }
  });
  QObject::connect(&window, &TMain::Closing, &window, [&session] { session.StopGameTimer(); });

  window.show();
  return QApplication::exec();
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) { return quorvex::Run(argc, argv); }
