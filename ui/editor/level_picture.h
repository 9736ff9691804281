// The editor's picture of a level: drawn by the game's own renderer for a
// player who sees every cell (no fog, every object in sight), then marked
// with what a player would not see: dark cells are shaded, mist is laid over
// its cells, cells not seen from the start are hatched, and objects the game
// keeps hidden (latent obstacles, hidden mines and passages, switched-off
// obstacles) are drawn half transparent; objects of a kind the catalogue
// lacks are red crosses.
//
// The renderer draws from a game instance, so the picture keeps a scratch
// one of its own, filled from the level at every draw; no game, network or
// display is needed (text needs a QGuiApplication, as for the game's view).
#pragma once

#include <QImage>
#include <QPoint>

#include <memory>

#include "core/game/host.h"
#include "core/render/level_view.h"
#include "ui/editor/campaign_data.h"

class QPainter;

namespace quorvex {
struct Game;
}

namespace quorvex::editor {

class LevelPicture {
 public:
  explicit LevelPicture(std::shared_ptr<const Catalogue> catalogue);
  ~LevelPicture();
  LevelPicture(const LevelPicture&) = delete;
  LevelPicture& operator=(const LevelPicture&) = delete;

  // The level drawn (ViewWidth x ViewHeight); valid until the next Draw.
  const QImage& Draw(const EdLevel& level);

  // Draws the first frame of object o's picture with its top left cell
  // corner at pixel (x, y) of the painter's device (objects larger than a
  // cell are centred on it, as in the game). Unknown types draw a red cross.
  void DrawObject(QPainter& painter, const EdObject& o, int x, int y) const;

  // The first frame of the picture of group t, kind s, at its own size
  // (null for an unknown type).
  QImage Icon(int t, int s) const;

  const Catalogue& catalogue() const { return *view_.catalogue; }
  std::shared_ptr<const Catalogue> sharedCatalogue() const { return view_.catalogue; }

 private:
  HeadlessHost host_;
  std::unique_ptr<Game> game_;
  LevelView view_;
  QImage picture_;
};

// Objects the game never draws while they keep their secret.
bool HiddenFromPlayers(const EdObject& o);

}  // namespace quorvex::editor
