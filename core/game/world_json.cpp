#include "core/game/world_json.h"

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

class JsonWriter {
 public:
  // Opens an object or array; `key` names it inside an object.
  void Open(char bracket, const char* key = nullptr) {
    Key(key);
    out_ += bracket;
    first_ = true;
  }
  void Close(char bracket) {
    out_ += bracket;
    first_ = false;
  }
  void Int(const char* key, int64_t value) {
    Key(key);
    out_ += std::to_string(value);
  }
  void Bool(const char* key, bool value) {
    Key(key);
    out_ += value ? "true" : "false";
  }
  void Null(const char* key) {
    Key(key);
    out_ += "null";
  }
  // value: Windows-1251 text, written as UTF-8.
  void Text(const char* key, const std::string& value) {
    Key(key);
    out_ += '"';
    for (char c : Utf8FromCp1251(value)) {
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            out_ += Format("\\u%04x", static_cast<unsigned>(c));
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }
  std::string Take() { return std::move(out_); }

 private:
  void Key(const char* key) {
    if (!first_) out_ += ',';
    first_ = false;
    if (key != nullptr) {
      out_ += '"';
      out_ += key;
      out_ += "\":";
    }
  }
  std::string out_;
  bool first_ = true;
};

void Reference(JsonWriter& json, const char* key, const Game& g, ObjRef ref) {
  const TMazeObject* o = g.objects.Get(ref);
  if (o == nullptr) {
    json.Null(key);
    return;
  }
  json.Open('{', key);
  json.Int("t", o->t);
  json.Int("s", o->s);
  json.Int("x", o->x);
  json.Int("y", o->y);
  json.Int("lv", o->lv);
  json.Int("mp", o->mp);
  json.Close('}');
}

void Object(JsonWriter& json, const Game& g, const TMazeObject& o) {
  json.Open('{');
  json.Int("x", o.x);
  json.Int("y", o.y);
  json.Int("t", o.t);
  json.Int("s", o.s);
  json.Text("name", TypeName(*g.catalogue, o.t, o.s));
  json.Open('[', "v");
  for (int d = 0; d < 6; ++d) json.Int(nullptr, o.V(d));
  json.Close(']');
  json.Text("cmd", o.cmd);
  json.Int("up", o.up);
  json.Int("anim", o.anim);
  json.Int("act", o.act);
  json.Int("dir", o.dir);
  json.Int("w", o.w);
  json.Int("wait", o.wait);
  json.Int("player", o.player != nullptr ? o.player->index : -1);
  json.Int("lv", o.lv);
  json.Int("mp", o.mp);
  json.Int("roam", o.roam);
  json.Text("OnDamage", o.OnDamage);
  json.Close('}');
}

// Non-zero entries of a 1024-entry array as {"index": count}.
void Counts(JsonWriter& json, const char* key, const std::array<int32_t, PlayerArraySize>& values) {
  json.Open('{', key);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] != 0) json.Int(std::to_string(i).c_str(), values[i]);
  }
  json.Close('}');
}

void Player(JsonWriter& json, const Game& g, const TPlayer& p) {
  json.Open('{');
  json.Int("index", p.index);
  json.Text("name", p.name);
  json.Int("side", p.side);
  json.Int("pic", p.pic);
  json.Open('{', "start_point");
  json.Int("side", p.start_point.side);
  json.Int("level", p.start_point.level);
  json.Int("x", p.start_point.x);
  json.Int("y", p.start_point.y);
  json.Close('}');
  Reference(json, "obj", g, p.obj);
  json.Int("armor", p.armor);
  json.Int("selected", p.selected);
  json.Open('[', "weapon_slots");
  for (int32_t v : p.weapon_slots) json.Int(nullptr, v);
  json.Close(']');
  json.Open('[', "wands");
  for (int i = 1; i <= 5; ++i) json.Int(nullptr, p.Wand(i));
  json.Close(']');
  json.Int("wand_type", p.wand_type);
  json.Int("mana", p.mana);
  json.Int("gold", p.gold);
  json.Int("def", p.def);
  json.Int("oxy", p.oxy);
  json.Int("invis", p.invis);
  json.Int("regen", p.regen);
  Counts(json, "w", p.w);
  Counts(json, "k", p.k);
  Counts(json, "a", p.a);
  json.Text("OnDeath", p.OnDeath);
  Reference(json, "killer", g, p.killer);
  json.Close('}');
}

}  // namespace

std::string WorldJson(const Game& g) {
  JsonWriter json;
  json.Open('{');
  json.Int("tick", g.TickCount);
  json.Int("seed", g.rng.seed);
  json.Int("map", g.MapIndex);
  json.Int("level", g.LevelIndex);
  json.Int("local", g.LocalPlayer != nullptr ? g.LocalPlayer->index : -1);
  json.Open('[', "maps");
  for (const TMazeMaps& map : g.Maps) {
    json.Open('{');
    json.Text("name", map.name);
    json.Text("description", map.description);
    json.Open('[', "starts");
    for (const TStartPoint& sp : map.starts) {
      json.Open('{');
      json.Int("side", sp.side);
      json.Int("level", sp.level);
      json.Int("x", sp.x);
      json.Int("y", sp.y);
      json.Int("used", sp.used);
      json.Close('}');
    }
    json.Close(']');
    json.Open('[', "levels");
    for (const TMazeLevel& level : map.levels) {
      json.Open('{');
      json.Text("name", level.name);
      json.Int("collapse", level.collapse);
      Reference(json, "creator", g, level.creator);
      json.Open('[', "cells");
      for (int y = 1; y <= LevelHeight; ++y) {
        std::string row;
        for (int x = 1; x <= LevelWidth; ++x) row += Format("%02X", CellAt(level, x, y) & 0xFF);
        json.Text(nullptr, row);
      }
      json.Close(']');
      json.Open('[', "objects");
      ForEachInChain(g.objects, level.objects, [&](const TMazeObject& o) { Object(json, g, o); });
      json.Close(']');
      json.Close('}');
    }
    json.Close(']');
    json.Close('}');
  }
  json.Close(']');
  json.Open('[', "players");
  for (const auto& p : g.Players) {
    if (p) {
      Player(json, g, *p);
    } else {
      json.Null(nullptr);
    }
  }
  json.Close(']');
  json.Close('}');
  return json.Take() + "\n";
}

}  // namespace quorvex
