#include "ui/game_windows.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "core/game/game.h"
#include "core/settings/setup_file.h"
#include "net/lookup.h"
#include "net/session.h"
#include "ui/game_sounds.h"
#include "ui/lobby_window.h"
#include "ui/main_window.h"
#include "ui/pad_input.h"
#include "ui/pad_reader.h"
#include "ui/settings_window.h"
#include "ui/ui_scale.h"
#include "ui/window_view.h"

namespace quorvex {
namespace {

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

}  // namespace

GameWindows::GameWindows(const QStringList& arguments, const QString& exePath, std::string passwordKeyPath)
    : main_(std::make_unique<TMain>()), view_(std::make_unique<WindowView>(*main_)) {
  main_->FormCreate(arguments, exePath);
  game_ = CreateGame(main_->commandLine(), exePath, main_->Folders(), *view_);
  Game& game = *game_;
  main_->SetGame(game, *view_);
  std::optional<std::string> speedParameter;
  if (arguments.size() > 5) speedParameter = arguments[5].toStdString();
  const GameFolders& folders = main_->Folders();
  settings_ = std::make_unique<TSetups>(game, game.GameDir, speedParameter, std::move(passwordKeyPath), main_.get(),
                                        folders.settings);
  if (settings_->ReadError()) {
    // A bad setup.dat keeps what was read before the bad line.
    view_->ShowError(ErrorCaption(), settings_->ReadError()->what());
  }
  main_->SetKeyBindings(&settings_->Keys());

  const CommandLine& line = main_->commandLine();
  SessionOptions options;
  options.port = line.port;
  options.matchTicks = line.matchTicks;
  options.idleMatchTicks = line.idleMatchTicks;
  options.speed = settings_->Interval();
  options.gameTimer = main_->Timer1();
  session_ = std::make_unique<Session>(game, *view_, options);
  FillLobbyForm(session_->form, settings_->Setup(), settings_->Interval());
  // An operator can name the lookup's endpoint in the settings folder too.
  const bool ownLookup = QFileInfo::exists(QString::fromStdString(folders.settings + "/lookup.txt"));
  lobby_ = std::make_unique<TMPForm>(*session_, LookupEndpoint(ownLookup ? folders.settings : game.GameDir),
                                     main_.get());
  view_->Attach(*lobby_, *settings_);
  // The hand-placed windows grow with the main window's factor.
  FollowUiScale(*lobby_);
  FollowUiScale(*settings_);
  Wire();
  WireOptions();
}

GameWindows::~GameWindows() {
  // The session goes before the windows it talks to and the game it serves;
  // the members go in the reverse order of their making after it.
  padInput_.reset();
  view_->SetRepaintListener(nullptr);
  game_->listener = nullptr;
  session_.reset();
}

void GameWindows::WireOptions() {
  TMain& window = *main_;
  TSetups& settings = *settings_;
  const GameOptions& options = settings.Options();

  // Sounds: the notes of every repainted step.
  soundSink_ = QtSoundSink::Create(game_->GameDir + "/sound");
  sounds_ = std::make_unique<GameSounds>(soundSink_.get());
  sounds_->SetVolume(options.volume, options.muted);
  QObject::connect(&settings, &TSetups::soundChanged, &window,
                   [this](int volume, bool muted) { sounds_->SetVolume(volume, muted); });
  game_->listener = &sounds_->Listener();
  view_->SetRepaintListener([this] { sounds_->Listen(*game_); });

  // Controllers press the player's keys.
  PadReader::Target target;
  target.key = [&window](int vk, bool down) { window.PadKey(vk, down); };
  target.selection = [&window]() -> int32_t {
    const TPlayer* p = window.HasGame() ? window.game().LocalPlayer : nullptr;
    return p != nullptr ? p->selected : 0;
  };
  pad_ = std::make_unique<PadReader>(std::move(target), &settings.Keys());
  pad_->SetBindings(options.pad);
  QObject::connect(&settings, &TSetups::padChanged, &window,
                   [this] { pad_->SetBindings(settings_->Options().pad); });
  padInput_ = std::make_unique<PadInput>(*pad_);

  // The window's factor: as chosen before, else fitted to the window (which
  // opens as large as its screen has room for).
  window.SetViewScale(options.scale);
  QObject::connect(&window, &TMain::ScaleChosen, &settings, &TSetups::SetScale);
}

void GameWindows::Wire() {
  TMain& window = *main_;
  Session& session = *session_;
  Game& game = *game_;
  settings_->SetLobbyFields([&session] { return FieldsOf(session.form); });

  QObject::connect(lobby_.get(), &TMPForm::slotLabelChanged, &window,
                   [&window](int slot, const QString& caption, QRgb colour) {
                     window.SetSlotCaption(slot, caption);
                     window.SetSlotColour(slot, colour);
                   });
  // Closing the lobby before a game starts ends the program.
  QObject::connect(lobby_.get(), &TMPForm::quitRequested, &window,
                   [&window] { QTimer::singleShot(0, &window, &QWidget::close); });
  // While the lobby is up the main window can only be closed.
  QObject::connect(lobby_.get(), &TMPForm::shownChanged, &window,
                   [&window](bool shown) { window.SetCommandsEnabled(!shown); });
  // A game begins (started here or by the host): what the lobby holds is
  // kept, whatever happens to the program later.
  QObject::connect(lobby_.get(), &QDialog::accepted, settings_.get(), [this] { settings_->WriteSetup(); });
  QObject::connect(&window, &TMain::RestartRequested, &window, [this] {
    try {
      session_->N2Click(true);
    } catch (const GameError& e) {
      view_->ShowError(ErrorCaption(), e.what());
    }
  });
  QObject::connect(&window, &TMain::RestartMapRequested, &window, [this] { view_->RestartMap(); });
  QObject::connect(&window, &TMain::PauseRequested, &window, [this] { view_->TogglePause(); });
  QObject::connect(&window, &TMain::SettingsRequested, settings_.get(), [this] { settings_->exec(); });
  QObject::connect(settings_.get(), &TSetups::intervalChanged, &window, [&game, &window](int ms) {
    game.machine.Speed = ms;
    window.Timer1()->setInterval(std::max(1, ms));
  });
  // The main window closes, however it was closed: the lobby goes with it
  // (the program ends), and a player's settings are kept.
  QObject::connect(&window, &TMain::Closing, &window, [this, &session] {
    session.StopGameTimer();
    if (lobby_->isVisible()) lobby_->reject();
    settings_->WriteSetup();
  });
  // The session opens a chosen campaign: it forgets the lobby's connections
  // and shows the lobby.
  window.SetCampaignOpener([&session](const std::string& path) { session.OpenCampaign(path); });
}

}  // namespace quorvex
