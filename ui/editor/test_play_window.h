// Test play (F5): the level being edited played at once by one player, in a
// window of its own. The map is copied out of the editor (the editor's
// document is never touched) into a scratch campaign with one start point,
// at the cell under the mouse or else at the map's first start point, and
// started as a one-player host game; the window steps it on a timer with the
// game's key reader and draws it with the game's renderer. Closing the
// window (or Escape) ends the game and returns to the editor.
#pragma once

#include <QPoint>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "core/game/controls.h"
#include "core/game/host.h"
#include "core/play/headless_game.h"
#include "core/settings/key_bindings.h"
#include "ui/editor/campaign_data.h"

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace quorvex {
struct Catalogue;
struct Game;
struct LevelView;
}

namespace quorvex::editor {

// The scratch campaign of a test play: map `map` of data alone, its start
// points replaced by one of side 0 at `cell` of `level` when that cell is on
// the level and is neither wall nor water, else by its first start point.
// Empty when the map does not exist.
CampaignData TestPlayCampaign(const CampaignData& data, int map, int level, QPoint cell);

class TestPlayWindow : public QWidget {
  Q_OBJECT

 public:
  TestPlayWindow(std::shared_ptr<const Catalogue> catalogue, QString gameDir, QWidget* parent = nullptr);
  ~TestPlayWindow() override;

  // Starts the game; returns the game's message when it cannot start.
  QString Start(const CampaignData& data, int map, int level, QPoint cell,
                const std::string& script = std::string());
  Game& game() { return *game_; }
  // One world step with the keys held now (the timer's work).
  void Step();
  // The picture of the game as the window shows it.
  QImage Picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<const Catalogue> catalogue_;
  QTemporaryDir folder_;
  HeadlessHost host_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<LevelView> view_;
  HeadlessSetup setup_;
  Controls controls_;
  KeyBindings keys_;
  int32_t step_ = 0;
  QTimer* timer_;
  QLabel* status_;
  QPlainTextEdit* log_;
};

}  // namespace quorvex::editor
