// The status panel's texts: counters, respawn and invisibility seconds, the
// held wand with its spells, and the inventory sections.
#include "core/render/status_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/render/render_world.h"

namespace quorvex::render_test {
namespace {

// Texts read back in UTF-8 (the bullet is the code page's 0x95).
struct PanelWorld {
  // The panel works from the local player and the catalogue names, so no level is painted and no
  // figure exists until a test calls Figure().
  PanelWorld() : g(TestCatalogue(), host) {
    g.Maps.resize(1);
    g.Maps[0].levels.resize(1);
    auto p = std::make_unique<TPlayer>();
    p->index = 0;
    p->name = "Ann";
    g.Players.push_back(std::move(p));
    g.LocalPlayer = g.Players[0].get();
  }
  TPlayer& Me() { return *g.LocalPlayer; }
  // Links the object and the player both ways, since the panel starts from the player and has to
  // find the figure's act and wait through obj.
  TMazeObject& Figure() {
    TMazeObject& f = Create(g);
    f.x = f.y = 5;
    f.player = &Me();
    Me().obj = f.self;
    return f;
  }
  StatusPanelTexts Texts(int32_t intervalMs = 70) {
    // The failure is recorded without stopping, as a fatal assertion cannot be used in a function
    // that returns a value; the caller then goes on with blank texts.
    std::optional<StatusPanelTexts> texts = StatusPanel(g, intervalMs);
    EXPECT_TRUE(texts.has_value());
    return texts.value_or(StatusPanelTexts{});
  }

  // Declared before g because members are built in the order of declaration and g receives host in
  // its constructor.
  HeadlessHost host;
  Game g;
};

std::string U(const std::string& cp1251) { return Utf8FromCp1251(cp1251); }

TEST(StatusPanel, Counters) {
  PanelWorld w;
  w.Me().armor = 5;
  w.Me().mana = -3;
  w.Me().gold = 10;
  w.Me().def = 2;
  w.Me().oxy = 0;
  const StatusPanelTexts t = w.Texts();
  EXPECT_EQ(U(t.LArmor), "Броня: 5");
  EXPECT_EQ(U(t.LMana), "Мана: -3");
  EXPECT_EQ(U(t.LGold), "Золото: 10");
  EXPECT_EQ(U(t.LDef), "Инструменты: 2");
  EXPECT_EQ(U(t.LOxy), "Кислород: 0");
}

// Seconds are ticks times the interval over 1000: 140 * 70 = 9800 ms gives 9.80. A destroyed
// figure shows its wait, even at 0 with invisibility running; otherwise invis is shown, also
// without a figure. Halves must round up exactly: as a double, 0.015 lies slightly below its
// decimal value and would print as 0.01. The largest case needs a product wider than 32 bits.
TEST(StatusPanel, RespawnOrInvisibilityInSeconds) {
  struct Case {
    int act, wait, invis, interval;
    bool figure;
    const char* text;
  };
  const Case cases[] = {
      {act_destroy, 140, 0, 70, true, "Респаун через: 9.80 сек"},
      {act_destroy, 0, 30, 70, true, "Респаун через: 0.00 сек"},
      {act_none, 140, 15, 70, true, "Невидимость: 1.05 сек"},
      {act_move, 0, 0, 70, true, "Невидимость: 0.00 сек"},
      {act_none, 0, 15, 70, false, "Невидимость: 1.05 сек"},
      {act_none, 0, 1, 5, true, "Невидимость: 0.01 сек"},  // 0.005 rounds up
      {act_none, 0, 3, 5, true, "Невидимость: 0.02 сек"},  // 0.015 too
      {act_none, 0, 1, 4, true, "Невидимость: 0.00 сек"},  // 0.004 down
      {act_none, 0, 1000, 500, true, "Невидимость: 500.00 сек"},
      {act_destroy, -7, 0, 70, true, "Респаун через: -0.49 сек"},
      {act_none, 0, 2147483647, 500, true, "Невидимость: 1073741823.50 сек"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PanelWorld w;
    if (c.figure) {
      TMazeObject& f = w.Figure();
      f.act = c.act;
      f.wait = c.wait;
    }
    w.Me().invis = c.invis;
    EXPECT_EQ(U(w.Texts(c.interval).LInvis), c.text);
  }
}

// Without a wand the text is empty whatever the slots hold. Otherwise each slot that is not
// negative gets a line with its own number, so gaps stay visible as [1] and [3]. The plus sign
// before the regeneration is fixed, hence +-1. Kinds without a catalogue entry keep their line
// with an empty name, and a spell that cannot be cast costs -1.
TEST(StatusPanel, WandAndItsSpells) {
  struct Case {
    const char* name;
    int wandType, regen;
    std::array<int, 5> spells;  // wand1 .. wand5
    const char* text;
  };
  const Case cases[] = {
      {"no wand, slots filled", -1, 0, {2, -1, 3, -1, -1}, ""},
      {"wand without spells", 1, 0, {-1, -1, -1, -1, -1}, "\"Жезл\"\r\n(регенерация маны +0)"},
      {"spells in slots 1 and 3", 0, 2, {2, -1, 3, -1, -1},
       "\"Посох огня\"\r\n(регенерация маны +2)\r\n• [1] Искра: 1м\r\n• [3] Огненный шар: 999м"},
      {"a kind that cannot be cast, and one beyond the weapon table", 0, -1, {-1, 0, -1, -1, 9},
       "\"Посох огня\"\r\n(регенерация маны +-1)\r\n• [2] Пуля: -1м\r\n• [5] Игла: -1м"},
      {"a wand beyond the catalogue", 77, 0, {-1, -1, -1, 40, -1},
       "\"\"\r\n(регенерация маны +0)\r\n• [4] : -1м"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    w.Me().wand_type = c.wandType;
    w.Me().regen = c.regen;
    for (int i = 1; i <= 5; ++i) w.Me().Wand(i) = c.spells[i - 1];
    EXPECT_EQ(U(w.Texts().LWand), c.text);
  }
}

// The three headings are present even when their sections are empty. Entries with a count of zero
// or less are left out, and so are kinds past the catalogue, which here ends at weapon 9, key 9
// and item 10. A weapon on a key carries the key number in braces.
TEST(StatusPanel, InventorySections) {
  struct Case {
    const char* name;
    std::function<void(TPlayer&)> set;
    const char* text;
  };
  const Case cases[] = {
      {"empty", [](TPlayer&) {}, "Боеприпасы:\r\n\r\n\r\nКлючи:\r\n\r\n\r\nПредметы:\r\n"},
      {"kind 0 on weapon key 1", [](TPlayer& p) { p.w[0] = 12; },
       "Боеприпасы:\r\n\r\n• {1} Пуля: 12 ед.\r\n\r\nКлючи:\r\n\r\n\r\nПредметы:\r\n"},
      {"kind 4 on no key, kind 6 on keys 9 and 3",
       [](TPlayer& p) {
         p.w[4] = 3;
         // Takes kind 4 off the key that held it, so its line must appear without a number in
         // braces.
         p.weapon_slots[4] = 9;
         p.w[6] = 1;
         // With the kind on several keys the lowest one is shown: elements 8 and 2 are keys 9 and
         // 3, and the text reads {3}.
         p.weapon_slots[8] = p.weapon_slots[2] = 6;
       },
       "Боеприпасы:\r\n\r\n• Стрела: 3 ед.\r\n• {3} Граната: 1 ед."
       "\r\n\r\nКлючи:\r\n\r\n\r\nПредметы:\r\n"},
      {"zero and negative counts, kinds beyond the catalogue",
       [](TPlayer& p) {
         p.w[1] = 0;
         p.w[2] = -4;
         p.w[10] = p.k[10] = p.a[11] = 5;
         p.w[9] = 2;
       },
       "Боеприпасы:\r\n\r\n• {10} Игла: 2 ед.\r\n\r\nКлючи:\r\n\r\n\r\nПредметы:\r\n"},
      {"keys, and the statistics counters among the items",
       [](TPlayer& p) {
         p.k[0] = 2;
         p.k[1] = 1;
         p.a[0] = 3;
         p.a[3] = 25;
         p.a[8] = 1;
       },
       "Боеприпасы:\r\n\r\n\r\nКлючи:\r\n\r\n• Красный ключ: 2 шт.\r\n• Синий ключ: 1 шт."
       "\r\n\r\nПредметы:\r\n\r\n• Череп x3\r\n• Амулет монстра x25\r\n• Победы x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelWorld w;
    c.set(w.Me());
    EXPECT_EQ(U(w.Texts().LRes), c.text);
  }
}

// Looks at the raw bytes, because the other tests convert to UTF-8 first. The space also ends the
// hex escape, so it is read as the single byte 0x95.
TEST(StatusPanel, BulletIsTheCodePagesByte) {
  PanelWorld w;
  w.Me().k[0] = 1;
  const std::string res = w.Texts().LRes;
  EXPECT_NE(res.find("\r\n\x95 "), std::string::npos);
}

TEST(StatusPanel, NothingWithoutALocalPlayer) {
  PanelWorld w;
  w.g.LocalPlayer = nullptr;
  EXPECT_FALSE(StatusPanel(w.g, 70).has_value());
}

}  // namespace
}  // namespace quorvex::render_test
