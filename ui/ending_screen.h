// The end of a campaign played alone: a panel over the game view with the
// campaign's name and the player's own counters (time, deaths, kills, gold,
// score), and the two ways on, "Начать заново" and "Открыть кампанию...".
// It only reads what the game counted; the world stays as it is.
#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

namespace quorvex {

struct Game;

// What the ending shows, from the local player's record and the game's tick
// count.
struct CampaignEnding {
  QString campaign;       // the campaign's first map's name, as the lobby names it
  int64_t playedMs = 0;   // the steps played since the game began, at the game speed
  int32_t deaths = 0;     // by the player's own hand, by other players and otherwise
  int32_t kills = 0;      // the game's kill counter
  int32_t gold = 0;
  int32_t score = 0;      // the scoreboard's score
};

// The ending of a single player's campaign, when the last map's goal has
// been reached on this machine: a running game of one player on a host,
// whose figure lives, on the campaign's last map, with a map goal counted,
// whose step stopped the game timer and closed the own client (as that goal
// does). nullopt otherwise. ticksPlayed: the game's tick count as the last
// step before the end left it (the host clears the count as its last
// connection goes, within the goal's step).
std::optional<CampaignEnding> FinishedCampaign(const Game& g, bool gameTimerRunning, bool clientOpen,
                                               int64_t ticksPlayed);

// "12:05" below an hour, "1:02:05" from one on.
QString PlayedTimeText(int64_t ms);

// The lines the panel shows, title first.
QStringList EndingLines(const CampaignEnding& ending);

class EndingScreen : public QFrame {
  Q_OBJECT

 public:
  explicit EndingScreen(QWidget* parent);

  // Fills the panel and shows it centred over its parent.
  void ShowEnding(const CampaignEnding& ending);
  QStringList Lines() const { return lines_; }
  QPushButton* restartButton() const { return restart_; }
  QPushButton* openButton() const { return open_; }

 Q_SIGNALS:
  void restartRequested();
  void openRequested();

 private:
  QLabel* text_ = nullptr;
  QPushButton* restart_ = nullptr;
  QPushButton* open_ = nullptr;
  QStringList lines_;
};

}  // namespace quorvex
