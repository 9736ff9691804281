/*
 * Decides whether a solo campaign has just been won, turns the player's counters into text and
 * shows them in a panel. FinishedCampaign copies the values out of the game into a CampaignEnding,
 * so the panel needs no access to the world afterwards. ShowEnding passes that record through
 * EndingLines, which formats the clock with PlayedTimeText. The two buttons only emit signals; the
 * panel does not hide itself on a click.
 */
#include "ui/ending_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/game/game.h"
#include "core/game/message_log.h"
#include "core/world/player_items.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

std::optional<CampaignEnding> FinishedCampaign(const Game& g, bool gameTimerRunning, bool clientOpen,
                                               int64_t ticksPlayed) {
  if (!g.GameRunning || !g.IsHost || g.ServerMode || gameTimerRunning || clientOpen) return std::nullopt;
  // The check for empty Maps must come first: the index test below relies on a last map, and
  // Maps.front() further down needs one.
  if (g.Players.size() != 1 || g.LocalPlayer == nullptr || g.Maps.empty()) return std::nullopt;
  if (g.CurrentMapIndex != static_cast<int32_t>(g.Maps.size()) - 1) return std::nullopt;
  const TPlayer& p = *g.LocalPlayer;
  // The figure is looked up anew through the player's obj; one already marked act_destroy counts
  // as gone.
  const TMazeObject* figure = g.objects.Get(p.obj);
  if (figure == nullptr || figure->act == act_destroy || p.a[ItemWin] < 1) return std::nullopt;
  CampaignEnding ending;
  ending.campaign = QStringFromCp1251(g.Maps.front().name);
  // Speed serves as milliseconds per tick: 14500 ticks at a Speed of 50 give 725000 ms, shown as
  // "12:05".
  ending.playedMs = ticksPlayed * g.machine.Speed;
  ending.deaths = p.a[ItemSuicide] + p.a[ItemDeathByPlayer] + p.a[ItemOtherDeath];
  ending.kills = p.a[ItemKill];
  ending.gold = p.gold;
  ending.score = Score(p);
  return ending;
}

QString PlayedTimeText(int64_t ms) {
  const int64_t seconds = ms / 1000;
  const int64_t hours = seconds / 3600;
  // Minutes wrap at 60 and get two digits only when an hour precedes them: 3725 seconds give hour
  // 1, minute 62 % 60 = 2, hence "02:05" behind "1:".
  const QString minutesSeconds = QStringLiteral("%1:%2")
                                     .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60, hours > 0 ? 2 : 1, 10,
                                          QLatin1Char('0'))
                                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
  return hours > 0 ? QStringLiteral("%1:").arg(hours) + minutesSeconds : minutesSeconds;
}

QStringList EndingLines(const CampaignEnding& e) {
  return {U("Кампания пройдена!"),
          U("«%1»").arg(e.campaign),
          U("Время игры: %1").arg(PlayedTimeText(e.playedMs)),
          U("Смертей: %1").arg(e.deaths),
          U("Убийств: %1").arg(e.kills),
          U("Золото: %1").arg(e.gold),
          U("Очки: %1").arg(e.score)};
}

EndingScreen::EndingScreen(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("EndingScreen"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(16, 16, 40));
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);

  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("EndingText"));
  text_->setTextFormat(Qt::PlainText);  // a map's name is not markup
  text_->setAlignment(Qt::AlignCenter);
  QFont font = text_->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setBold(true);
  text_->setFont(font);

  restart_ = new QPushButton(U("Начать заново"), this);
  restart_->setObjectName(QStringLiteral("EndingRestart"));
  open_ = new QPushButton(U("Открыть кампанию..."), this);
  open_->setObjectName(QStringLiteral("EndingOpen"));
  // The game's keys (Space among them) stay the window's.
  restart_->setFocusPolicy(Qt::NoFocus);
  open_->setFocusPolicy(Qt::NoFocus);
  connect(restart_, &QPushButton::clicked, this, &EndingScreen::restartRequested);
  connect(open_, &QPushButton::clicked, this, &EndingScreen::openRequested);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(restart_);
  buttons->addWidget(open_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(16);
  layout->addWidget(text_);
  layout->addLayout(buttons);
  // An explicit hide keeps the panel from appearing together with its parent; ShowEnding brings it
  // up.
  hide();
}

void EndingScreen::ShowEnding(const CampaignEnding& ending) {
  lines_ = EndingLines(ending);
  text_->setText(lines_.join(QLatin1Char('\n')));
  // The new text must set the size first, because the centring below uses width() and height().
  adjustSize();
  if (const QWidget* over = parentWidget()) move((over->width() - width()) / 2, (over->height() - height()) / 2);
  show();
  raise();
}

}  // namespace quorvex
