#include "core/rules/start.h"

#include <QFile>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/script/entry_points.h"
#include "core/world/campaign.h"
#include "core/world/errors.h"
#include "core/world/groups.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// Empties a figure that a copy replaces: off the grid, destroyed, no player,
// so that the object pass removes it.
void EmptyFigure(Game& g, TMazeObject& o) {
  o.x = 0;
  o.y = 0;
  g.objects.Moved(o);
  o.t = GroupMonster;
  o.s = 0;
  o.act = act_destroy;
  o.wait = 0;
  o.player = nullptr;
}

bool Eligible(const TStartPoint& point, const TPlayer& p) {
  return point.used == 0 && (point.side == 0 || point.side == p.side);
}

void ShowLevel(Game& g) {
  if (g.ServerMode || g.LocalPlayer == nullptr) {
    g.LevelIndex = 0;
  } else if (const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj)) {
    g.LevelIndex = figure->lv;
  }
}

// Hands a start point of the current map to player p and stands its figure
// there.
void PlacePlayer(Game& g, TMazeMaps& map, TPlayer& p) {
  auto count = [&] {
    uint32_t n = 0;
    for (const TStartPoint& point : map.starts) n += Eligible(point, p) ? 1 : 0;
    return n;
  };
  uint32_t eligible = count();
  if (eligible == 0) {
    if (!ClearStartPoints(g)) Fail("Не установлены необходимые точки старта.");
    eligible = count();
    if (eligible == 0) Fail("Не установлены необходимые точки старта.");
  }
  const uint32_t r = Random(g, eligible) + 1;
  uint32_t seen = 0;
  TStartPoint* chosen = nullptr;
  for (TStartPoint& point : map.starts) {
    if (Eligible(point, p) && ++seen == r) {
      chosen = &point;
      break;
    }
  }
  chosen->used = 1;
  p.start_point = TStartPoint{};
  p.start_point.x = chosen->x;
  p.start_point.y = chosen->y;
  p.start_point.side = chosen->side;
  p.start_point.level = chosen->level;

  TMazeObject& figure = Create(g);
  figure.t = GroupFigure;
  figure.s = p.pic;
  figure.lv = chosen->level;
  figure.player = &p;
  figure.x = chosen->x;
  figure.y = chosen->y;
  figure.up = 1;
  // Start points name existing levels: the campaign reader checks them.
  LinkAtHead(map.levels[chosen->level].objects, figure);
  p.obj = figure.self;
}

}  // namespace

bool ClearStartPoints(Game& g) {
  TMazeMaps* map = CurrentMap(g);
  if (map == nullptr) return false;
  bool any = false;
  for (TStartPoint& point : map->starts) {
    any = any || point.used != 0;
    point.used = 0;
  }
  return any;
}

std::string LevelCaption(Game& g) {
  static const std::string unnamed = Cp1251FromUtf8("%s (уровень %d)");
  static const std::string named = Cp1251FromUtf8("%s (уровень %s)");
  const TMazeMaps* map = CurrentMap(g);
  const TMazeLevel* level = CurrentLevel(g);
  const std::string mapName = map != nullptr ? map->name : std::string();
  std::string text;
  if (level == nullptr || level->name.empty()) {
    text = Format(unnamed.c_str(), mapName.c_str(), g.LevelIndex);
  } else {
    text = Format(named.c_str(), mapName.c_str(), level->name.c_str());
  }
  return "Quorvex v0.15 - " + text;
}

void StartGame(Game& g, const GameSetup& setup, bool keepPlayers) {
  if (!g.GameRunning) return;
  if (!keepPlayers) {
    g.setup = setup;
    const size_t count = std::min<size_t>(setup.roster.size(), MaxSlots);
    g.Players.clear();
    g.Players.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const LobbySlot& slot = setup.roster[i];
      if (slot.side == 0) continue;
      auto p = std::make_unique<TPlayer>();
      p->socket = g.IsHost ? slot.socket : -1;
      p->input = -1;
      p->name = slot.name.substr(0, PlayerNameCapacity);
      p->side = static_cast<uint8_t>(slot.side);
      p->pic = static_cast<uint16_t>(slot.character);
      p->index = static_cast<int32_t>(i);
      p->serial = g.nextPlayerSerial++;
      g.Players[i] = std::move(p);
    }
  } else {
    for (auto& p : g.Players) {
      if (p) p->input = -1;
    }
  }

  g.CurrentMapIndex = g.MapIndex;
  g.MapStarts += 1;
  TMazeMaps* map = CurrentMap(g);
  if (map == nullptr || map->starts.empty()) Fail("Карта не содержит точки старта.");
  g.host->StopGameTimer();
  if (g.IsHost && !g.ServerMode) g.host->ShowInfo(map->name, map->description);

  ClearStartPoints(g);
  for (auto& p : g.Players) {
    if (p) PlacePlayer(g, *map, *p);
  }

  g.LocalPlayer = g.ServerMode ? nullptr : FindPlayer(g, g.setup.ownSlot);
  ShowLevel(g);

  // A game start may come in the middle of a world step (a map goal): a log
  // that cannot be saved must not stop the game there. The player hears of it
  // once, then the start goes on.
  std::string unsaved;
  try {
    SaveLog(g);
  } catch (const GameError& e) {
    unsaved = e.what();
  }
  g.log.text.clear();
  BeginLog(g);
  g.host->LogChanged();
  if (!unsaved.empty() && !g.machine.logSaveFailureReported) {
    g.machine.logSaveFailureReported = true;
    static const std::string caption = Cp1251FromUtf8("Ошибка");
    g.host->ShowError(caption, unsaved);
  }
  g.host->SetCaption(LevelCaption(g));

  RunStartSection(g);
  g.host->StartGameTimer();
}

void ContinueGame(Game& g, int32_t player, int32_t level) {
  TPlayer* p = FindPlayer(g, player);
  if (g.MapIndex != g.CurrentMapIndex || level < 0) {
    // The map has changed (a map goal passes no level: a campaign of one map
    // starts its only map again): every figure is left behind in the old map
    // and the new one starts for everybody.
    for (auto& q : g.Players) {
      if (!q) continue;
      if (TMazeObject* figure = g.objects.Get(q->obj)) EmptyFigure(g, *figure);
    }
    StartGame(g, g.setup, true);
    return;
  }
  TMazeMaps* map = CurrentMap(g);
  if (p == nullptr || map == nullptr || level < 0 || level >= map->level_count()) return;
  TMazeObject* old = g.objects.Get(p->obj);
  if (old == nullptr) return;
  TMazeObject& copy = CreateCopy(g, *old);
  EmptyFigure(g, *old);
  copy.player = p;
  copy.lv = level;
  LinkAtHead(map->levels[level].objects, copy);
  p->obj = copy.self;
  if (!g.ServerMode && g.LocalPlayer == p) g.LevelIndex = level;
  g.host->SetCaption(LevelCaption(g));
}

void LoadCampaign(Game& g) {
  WriteStatistics(g);

  g.Players.clear();
  g.LocalPlayer = nullptr;

  ClearScript(g);

  const std::string campaignPath = FindCampaignFile(g.CampaignPath);
  g.CampaignDigest = Md5OfFile(campaignPath).value_or(Digest{});

  g.Maps.clear();
  g.CurrentMapIndex = -1;
  g.objects.Clear();  // the pool owns every object of the campaign
  g.TickCount = 0;

  QFile file(QString::fromStdString(campaignPath));
  if (!file.open(QIODevice::ReadOnly)) {
    Fail("Не удается открыть файл: ", Cp1251FromQString(QString::fromStdString(g.CampaignPath)));
  }
  const QByteArray raw = file.readAll();
  file.close();
  ReadCampaignMaps(g.objects, g.Maps, std::string(raw.constData(), static_cast<size_t>(raw.size())));

  g.ScriptDigest = Digest{};
  const QString scriptPath = QString::fromStdString(ScriptPathFor(campaignPath));
  if (QFile::exists(scriptPath)) {
    g.ScriptDigest = Md5OfFile(scriptPath.toStdString()).value_or(Digest{});
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) return;
    g.script.ScriptText = ScriptLines(script.readAll());
  }

  PrepareScript(g);
}

}  // namespace quorvex
