#include "core/world/campaign.h"

#include <QFile>
#include <QFileInfo>

#include "core/world/cells.h"
#include "core/world/errors.h"
#include "core/world/file_names.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/text.h"
#include "core/world/text_reader.h"

namespace quorvex {
namespace {

// Generated caves add levels at run time; a file may not bring more than this
// many per map (a binary file full of '#' would otherwise exhaust memory).
constexpr size_t MaxLevelsInFile = 10000;

[[noreturn]] void FailAtLine(int line, std::string_view utf8What) {
  Fail("Ошибка в файле кампании, строка ", Format("%d: ", line) + Cp1251FromUtf8(utf8What));
}

int32_t ReadCampaignInt(TextReader& in) {
  const int start = in.Line();
  in.SkipBlanks();
  if (in.AtEnd()) FailAtLine(start, "файл обрывается посреди строки");
  const int line = in.Line();
  auto n = in.ReadInt();
  if (!n) FailAtLine(line, "ожидалось целое число");
  return *n;
}

// Whole lines up to one whose last character is '~' (which contributes its
// characters without the '~'); earlier lines contribute theirs with CR LF.
// The end of the file acts like a line holding '~' alone.
std::string ReadTildeText(TextReader& in) {
  std::string text;
  while (!in.AtEnd()) {
    std::string line = in.ReadLine();
    if (!line.empty() && line.back() == '~') {
      line.pop_back();
      return text + line;
    }
    text += line;
    text += "\r\n";
  }
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // lower-case letters included
}

// Cell digits run row by row, 39 cells a row, top row first.
void ReadCells(TMazeLevel& level, const std::string& digits) {
  const size_t n = std::min<size_t>(digits.size() / 2, CellCount);
  for (size_t j = 0; j < n; ++j) {
    const uint32_t flags = static_cast<uint32_t>(HexDigit(digits[2 * j]) * 16 +
                                                 HexDigit(digits[2 * j + 1]));
    const int x = static_cast<int>(j % LevelWidth) + 1;
    const int y = static_cast<int>(j / LevelWidth) + 1;
    CellAt(level, x, y) = flags | LoadedFloor;
  }
}

TMazeObject& ReadObject(ObjectPool& objects, TextReader& in, int32_t mapIndex, int32_t levelIndex,
                        std::vector<ObjRef>* figures) {
  int32_t v[10];
  for (int32_t& value : v) value = ReadCampaignInt(in);
  TMazeObject& o = objects.New();
  o.t = v[0];
  o.s = v[1];
  o.x = v[2];
  o.y = v[3];
  o.v0 = v[4];
  o.v1 = v[5];
  o.v2 = v[6];
  o.v3 = v[7];
  o.v4 = v[8];
  o.v5 = v[9];
  o.mp = mapIndex;
  o.lv = levelIndex;
  const auto c = in.Get();
  if (c && *c == '\r') {
    if (in.Peek() == '\n') in.Get();
  } else if (c && *c != '\n') {
    o.cmd = in.ReadLine();
  }
  if (o.t == GroupFigure) {  // a campaign cannot place player figures
    o.t = GroupMonster;
    if (figures != nullptr) figures->push_back(o.self);
  }
  if (o.t == GroupObstacle) {  // a trap starts in the phase its file gives
    o.act = o.v1;
    o.wait = o.v2;
  }
  return o;
}

// The command lines of one map, up to its `$` line or the end of the file.
void ReadMapLines(ObjectPool& objects, std::vector<TMazeMaps>& maps, TextReader& in,
                  int32_t mapIndex, std::vector<ObjRef>* figures) {
  std::vector<ObjRef> tails;  // last object of each level, for appending
  auto level = [&](int line, char command) -> int32_t {
    const int32_t count = maps[mapIndex].level_count();
    if (count == 0) {
      FailAtLine(line, std::string("строка ") + command + " стоит до первой строки # карты");
    }
    return count - 1;
  };
  while (auto c = in.Get()) {
    const int line = in.Line();
    TMazeMaps& map = maps[mapIndex];
    switch (*c) {
      case '#':
        // The rest of the line is not skipped: its next character is read as
        // the command of a line (a line end there is harmless: see below).
        if (map.levels.size() >= MaxLevelsInFile) FailAtLine(line, "слишком много уровней в карте");
        map.levels.emplace_back();
        tails.emplace_back();
        break;
      case 'M': {
        const int32_t lv = level(line, 'M');
        in.Get();
        ReadCells(map.levels[lv], ReadTildeText(in));
        break;
      }
      case 'N': {
        const int32_t lv = level(line, 'N');
        in.Get();
        map.levels[lv].name = in.ReadLine();
        break;
      }
      case 'O': {
        const int32_t lv = level(line, 'O');
        in.Get();
        TMazeObject& o = ReadObject(objects, in, mapIndex, lv, figures);
        TMazeLevel& target = maps[mapIndex].levels[lv];
        if (TMazeObject* tail = objects.Get(tails[lv])) {
          LinkAfter(*tail, o);
        } else {
          LinkAtHead(target.objects, o);
        }
        tails[lv] = o.self;
        break;
      }
      case 'S': {
        in.Get();
        TStartPoint start;
        start.side = ReadCampaignInt(in);
        start.level = ReadCampaignInt(in);
        start.x = ReadCampaignInt(in);
        start.y = ReadCampaignInt(in);
        start.line = line;
        map.starts.push_back(start);
        break;
      }
      case '$':
        in.SkipLine();
        return;
      case '\n':
        // A line end read as a command (after a bare `#`, after the numbers
        // of an `S` line, or a blank line) ends that line and no more. With
        // CR LF the CR comes first and skipping its line consumes the LF; a
        // file saved with LF alone must not lose the line that follows.
        break;
      default:
        in.SkipLine();
        break;
    }
  }
}

void CheckStartPoints(const TMazeMaps& map) {
  for (const TStartPoint& start : map.starts) {
    if (start.level < 0 || start.level >= map.level_count()) {
      FailAtLine(start.line, "точка старта указывает на уровень " + std::to_string(start.level) +
                                 ", которого нет в карте");
    }
  }
}

void ReadMaps(ObjectPool& objects, std::vector<TMazeMaps>& maps, TextReader& in,
              std::vector<ObjRef>* figures) {
  for (;;) {
    const std::string header = ReadTildeText(in);
    if (header.empty()) return;
    TMazeMaps map;
    const size_t cr = header.find('\r');
    map.name = header.substr(0, cr);
    if (cr != std::string::npos) {
      const size_t rest = header.compare(cr, 2, "\r\n") == 0 ? cr + 2 : cr + 1;
      map.description = header.substr(std::min(rest, header.size()));
    }
    maps.push_back(std::move(map));
    const auto mapIndex = static_cast<int32_t>(maps.size() - 1);
    ReadMapLines(objects, maps, in, mapIndex, figures);
    CheckStartPoints(maps[mapIndex]);
  }
}

}  // namespace

std::string ScriptLines(const QByteArray& raw) {
  std::string text;
  text.reserve(static_cast<size_t>(raw.size()) + 64);
  qsizetype start = 0;
  while (start < raw.size()) {
    qsizetype end = raw.indexOf('\n', start);
    const qsizetype next = end < 0 ? raw.size() : end + 1;
    if (end < 0) end = raw.size();
    if (end > start && raw[end - 1] == '\r') --end;
    text.append(raw.constData() + start, static_cast<size_t>(end - start));
    text += "\r\n";
    start = next;
  }
  return text;
}

void ReadCampaignMaps(ObjectPool& objects, std::vector<TMazeMaps>& maps, std::string bytes,
                      std::vector<ObjRef>* figures) {
  TextReader in(std::move(bytes));
  ReadMaps(objects, maps, in, figures);
}

// A campaign written where case does not count may name itself and its
// script in any case: the file as written when it exists, else the first
// match without regard to case in the same folder.
std::string FindCampaignFile(const std::string& path) {
  const QString given = QString::fromStdString(path);
  const QFileInfo info(given);
  if (info.isFile()) return path;
  const std::optional<QString> found = FindInFolder(info.path(), info.fileName());
  return found ? found->toStdString() : path;
}

std::string ScriptPathFor(const std::string& campaignPath) {
  return FindCampaignFile(campaignPath + ".txt");
}

}  // namespace quorvex
