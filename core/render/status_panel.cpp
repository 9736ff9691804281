/*
 * Builds the status panel's texts by filling printf-style templates with one player's counters,
 * times and lists. StatusPanel picks the local player and hands over to StatusPanelFor, which
 * fills the plain counters itself, takes its times from Seconds and leaves the wand and the
 * inventory to WandText and InventoryText. These builders share one set of converted templates.
 * The game and the player are only read, and each call builds the full set of texts anew.
 */
#include "core/render/status_panel.h"

#include <algorithm>

#include "core/game/game.h"
#include "core/world/catalogue.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/tables.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// The panel's message templates, turned into Windows-1251 once per call site.
struct PanelFormats {
  // Each template is passed to Format as its format string, so its conversions must match the
  // arguments at the call in number, order and type. Names are put in unconverted and so must
  // share the templates' encoding.
  std::string armor = Cp1251FromUtf8("Броня: %d");
  std::string mana = Cp1251FromUtf8("Мана: %d");
  std::string gold = Cp1251FromUtf8("Золото: %d");
  std::string tools = Cp1251FromUtf8("Инструменты: %d");
  std::string oxygen = Cp1251FromUtf8("Кислород: %d");
  // The time is a %s because Seconds delivers finished text, which keeps the locale out of the
  // decimal point.
  std::string respawn = Cp1251FromUtf8("Респаун через: %s сек");
  std::string invisible = Cp1251FromUtf8("Невидимость: %s сек");
  std::string wand = Cp1251FromUtf8("\"%s\"\r\n(регенерация маны +%d)");
  std::string spell = Cp1251FromUtf8("\r\n• [%d] %s: %dм");
  std::string ammoHeading = Cp1251FromUtf8("Боеприпасы:\r\n");
  std::string ammoOnKey = Cp1251FromUtf8("\r\n• {%d} %s: %d ед.");
  std::string ammo = Cp1251FromUtf8("\r\n• %s: %d ед.");
  std::string keysHeading = Cp1251FromUtf8("\r\n\r\nКлючи:\r\n");
  std::string key = Cp1251FromUtf8("\r\n• %s: %d шт.");
  std::string itemsHeading = Cp1251FromUtf8("\r\n\r\nПредметы:\r\n");
  std::string item = Cp1251FromUtf8("\r\n• %s x%d");
};

// The static is built on the first call and reused by every later one.
const PanelFormats& Formats() {
  static const PanelFormats formats;
  return formats;
}

// ticks * intervalMs / 1000 seconds with two decimals, rounded half away from
// zero on the exact decimal value, with a point whatever the locale.
std::string Seconds(int32_t ticks, int32_t intervalMs) {
  const int64_t ms = int64_t{ticks} * intervalMs;  // at most 2^62 in size
  // Rounding works on the size without the sign, so -15 ms gives "-0.02" just as 15 ms gives
  // "0.02".
  const uint64_t magnitude = ms < 0 ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
  const uint64_t hundredths = (magnitude + 5) / 10;
  // A negative time that rounds to zero, such as -4 ms, prints "0.00" without a sign.
  std::string text = ms < 0 && hundredths != 0 ? "-" : "";
  const uint64_t fraction = hundredths % 100;
  // The extra 0 keeps two decimals: 21 ticks of 50 ms are 1050 ms or 105 hundredths, printed as
  // "1.05" and not "1.5".
  text +=
      std::to_string(hundredths / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
  return text;
}

// The last kind listed of a catalogue group: counters beyond the group or
// beyond the 1024 entries of a player's arrays have no name to show.
int32_t LastListedKind(const Game& g, int t) {
  // An empty group gives -1, and the loops that count up to it from 0 do not run.
  return std::min(PlayerArraySize - 1, KindCount(*g.catalogue, t) - 1);
}

std::string WandText(const Game& g, const TPlayer& p) {
  const PanelFormats& f = Formats();
  if (p.wand_type < 0) return {};
  std::string text =
      Format(f.wand.c_str(), TypeName(*g.catalogue, GroupWand, p.wand_type).c_str(), p.regen);
  for (int i = 1; i <= 5; ++i) {
    const int32_t kind = p.Wand(i);
    if (kind < 0) continue;
    // A kind without a row in the weapon table cannot be cast.
    const WeaponRow* row = FindWeapon(kind);
    // The bracketed number is the slot itself, not a running count: with only slots 1 and 3
    // filled, the lines show [1] and [3].
    text += Format(f.spell.c_str(), i, TypeName(*g.catalogue, GroupShot, kind).c_str(),
                   row != nullptr ? row->mana_cost : -1);
  }
  return text;
}

std::string InventoryText(const Game& g, const TPlayer& p) {
  const PanelFormats& f = Formats();
  std::string text = f.ammoHeading;
  for (int32_t k = 0; k <= LastListedKind(g, GroupShot); ++k) {
    if (p.w[k] <= 0) continue;
    const std::string name = TypeName(*g.catalogue, GroupShot, k);
    // A kind held in several slots is listed once, under the first of them; index 0 is shown as
    // key 1.
    const auto slot = std::find(p.weapon_slots.begin(), p.weapon_slots.end(), k);
    if (slot != p.weapon_slots.end()) {
      const int key = static_cast<int>(slot - p.weapon_slots.begin()) + 1;
      text += Format(f.ammoOnKey.c_str(), key, name.c_str(), p.w[k]);
    } else {
      text += Format(f.ammo.c_str(), name.c_str(), p.w[k]);
    }
  }
  text += f.keysHeading;
  for (int32_t k = 0; k <= LastListedKind(g, GroupKey); ++k) {
    if (p.k[k] > 0) {
      text += Format(f.key.c_str(), TypeName(*g.catalogue, GroupKey, k).c_str(), p.k[k]);
    }
  }
  text += f.itemsHeading;
  for (int32_t k = 0; k <= LastListedKind(g, GroupItem); ++k) {
    if (p.a[k] > 0) {
      text += Format(f.item.c_str(), TypeName(*g.catalogue, GroupItem, k).c_str(), p.a[k]);
    }
  }
  return text;
}

}  // namespace

StatusPanelTexts StatusPanelFor(const Game& g, const TPlayer& p, int32_t intervalMs) {
  const PanelFormats& f = Formats();
  StatusPanelTexts texts;
  texts.LArmor = Format(f.armor.c_str(), p.armor);
  texts.LMana = Format(f.mana.c_str(), p.mana);
  texts.LGold = Format(f.gold.c_str(), p.gold);
  texts.LDef = Format(f.tools.c_str(), p.def);
  texts.LOxy = Format(f.oxygen.c_str(), p.oxy);
  const TMazeObject* figure = g.objects.Get(p.obj);
  // One label serves both times, and the respawn wait wins over invisibility. A player without a
  // figure gets the invisibility text.
  if (figure != nullptr && figure->act == act_destroy) {
    texts.LInvis = Format(f.respawn.c_str(), Seconds(figure->wait, intervalMs).c_str());
  } else {
    texts.LInvis = Format(f.invisible.c_str(), Seconds(p.invis, intervalMs).c_str());
  }
  texts.LWand = WandText(g, p);
  texts.LRes = InventoryText(g, p);
  return texts;
}

std::optional<StatusPanelTexts> StatusPanel(const Game& g, int32_t intervalMs) {
  if (g.LocalPlayer == nullptr) return std::nullopt;
  return StatusPanelFor(g, *g.LocalPlayer, intervalMs);
}

}  // namespace quorvex
