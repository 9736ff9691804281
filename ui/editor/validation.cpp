#include "ui/editor/validation.h"

#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/text.h"
#include "ui/editor/structure_edits.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString MapTitle(const EdMap& map, int index) {
  return U("Карта %1 «%2»").arg(index + 1).arg(QStringFromCp1251(map.name));
}

}  // namespace

bool CampaignCanPlace(int t) { return t != GroupFigure && t != GroupBlast; }

std::vector<Problem> Validate(const CampaignData& data, const Catalogue& catalogue) {
  std::vector<Problem> out;
  if (data.maps.empty()) out.push_back({U("Кампания не содержит карт")});
  for (int m = 0; m < static_cast<int>(data.maps.size()); ++m) {
    const EdMap& map = data.maps[m];
    const QString title = MapTitle(map, m);
    if (map.name.empty() && map.description.empty()) {
      out.push_back({title + U(": нет названия, и кампания на ней кончится"), m});
    }
    if (map.levels.empty()) out.push_back({title + U(" не содержит уровней"), m});
    if (map.starts.empty()) out.push_back({title + U(" не содержит точки старта"), m});
    for (const EdStart& s : map.starts) {
      const QString where = U("%1: точка старта (%2, %3) уровня %4").arg(title).arg(s.x).arg(s.y).arg(s.level);
      if (s.level < 0 || s.level >= map.level_count()) {
        out.push_back({where + U(" указывает на уровень, которого нет в карте"), m});
        continue;
      }
      if (!OnGrid(s.x, s.y)) {
        out.push_back({where + U(" лежит вне уровня"), m, s.level});
        continue;
      }
      const uint8_t cell = CellOf(map.levels[s.level], s.x, s.y);
      if (IsSubset(CellWall, cell)) out.push_back({where + U(" стоит на стене"), m, s.level, s.x, s.y});
      if (IsSubset(CellWater, cell)) out.push_back({where + U(" стоит в воде"), m, s.level, s.x, s.y});
    }
    for (int l = 0; l < map.level_count(); ++l) {
      const EdLevel& level = map.levels[l];
      for (const EdObject& o : level.objects) {
        const QString what = U("%1, уровень %2: объект %3.%4 в (%5, %6)")
                                 .arg(title)
                                 .arg(l)
                                 .arg(o.t)
                                 .arg(o.s)
                                 .arg(o.x)
                                 .arg(o.y);
        const int x = OnGrid(o.x, o.y) ? o.x : 0, y = OnGrid(o.x, o.y) ? o.y : 0;
        if (!OnGrid(o.x, o.y)) out.push_back({what + U(" лежит вне уровня"), m, l});
        if (FindType(catalogue, o.t, o.s) == nullptr) {
          out.push_back({what + U(": такой группы или вида нет в каталоге"), m, l, x, y});
        }
        if (o.t == GroupFigure) {
          out.push_back({what + U(": фигуры игроков (группа 0) ставит сама игра, а такой объект она прочитает "
                                  "как чудовище (группа 1)"),
                         m, l, x, y});
        } else if (!CampaignCanPlace(o.t)) {
          out.push_back({what + U(": взрывы (группа 30) появляются только в игре, от выстрелов и мин; "
                                  "кампания их не ставит"),
                         m, l, x, y});
        }
        if (o.t == PassageGroup) {
          const int target = o.v[0] == -1 ? l - 1 : o.v[0] == -2 ? l + 1 : o.v[0];
          if (target < 0 || target >= map.level_count()) {
            out.push_back({what + U(": переход на уровень %1, которого нет в карте").arg(target), m, l, x, y});
          }
        }
      }
    }
  }
  return out;
}

}  // namespace quorvex::editor
