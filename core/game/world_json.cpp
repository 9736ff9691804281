/*
 * Turns the state of a game into one JSON text, led by field lists rather than by code for each
 * record. A record's list gives a field its place and key; the record writer goes through the
 * places in rising order, and an overload chosen by the field's type writes the value, coming back
 * to the record writer for nested records, lists and object chains. Both writers append to the
 * same text, so calls must come in the order of the finished document, and each opened bracket
 * needs its matching close.
 */
#include "core/game/world_json.h"

#include <type_traits>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/record_fields.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// One flag is enough for commas at any depth. Opening a container sets it, since nothing stands
// inside yet; closing one clears it, because the closed container is itself an element of its
// parent and whatever follows needs a comma.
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
          // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would
          // be negative there, pass as control characters and be escaped one by one. With it they
          // reach the output unchanged.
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
  // Must run before each value, as it also writes the comma. Array elements pass a null key. Keys
  // are written unescaped, so they must hold no quotes or backslashes.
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

// The dump's place of every field of R: the largest one.
template <typename R>
constexpr int LastPlace() {
  // With -1 as the start, a record without a field at place 0 or above becomes an empty object. A
  // field with a negative place matches no pass of the loop in Record and stays out of the dump.
  int last = -1;
  ForEachField<R>([&](const auto& field) { last = field.options.dump > last ? field.options.dump : last; });
  return last;
}

// Writes records by their field lists, in the dump's order of keys. Fields
// that share a place are one array under their key.
class WorldWriter {
 public:
  WorldWriter(JsonWriter& json, const Game& g) : json_(json), g_(g) {}

  template <typename R>
  void Record(const char* key, const R& r) {
    json_.Open('{', key);
    constexpr int last = LastPlace<R>();
    for (int place = 0; place <= last; ++place) {
      // Counted ahead, because the first field must already know whether to open an array. Two
      // fields at place 4 with values 7 and 9 give one array [7,9], in list order, under the key
      // of the first; a place no field has writes nothing.
      int sharing = 0;
      ForEachField<R>([&](const auto& field) { sharing += field.options.dump == place ? 1 : 0; });
      bool first = true;
      ForEachField<R>([&](const auto& field) {
        if (field.options.dump != place) return;
        const std::string name(field.Key());
        if (sharing == 1) {
          Value(name.c_str(), r.*field.member, field.options.role);
          return;
        }
        if (first) json_.Open('[', name.c_str());
        first = false;
        Value(nullptr, r.*field.member, field.options.role);
      });
      if (sharing > 1) json_.Close(']');
      After(place, r);
    }
    json_.Close('}');
  }

 private:
  // An object's catalogue name follows its kind.
  template <typename R>
  void After(int place, const R& r) {
    if constexpr (std::is_same_v<R, TMazeObject>) {
      // Compares with the place of s instead of a fixed number, so the name moves along when the
      // places are renumbered. The assertion below stops the build if entry 3 of the list is no
      // longer s.
      if (place == std::get<3>(RecordFields<TMazeObject>::list).options.dump) {
        json_.Text("name", TypeName(*g_.catalogue, r.t, r.s));
      }
    }
  }
  static_assert(std::get<3>(RecordFields<TMazeObject>::list).name == "s");

  template <typename T>
    requires std::is_integral_v<T>
  void Value(const char* key, T v, FieldRole) {
    json_.Int(key, v);
  }
  void Value(const char* key, const TStartPoint& sp, FieldRole) { Record(key, sp); }
  void Value(const char* key, const std::string& text, FieldRole) { json_.Text(key, text); }
  void Value(const char* key, const TPlayer* owner, FieldRole) {
    json_.Int(key, owner != nullptr ? owner->index : -1);
  }
  // A reference by what it designates; a level's head of chain by the
  // objects of the chain.
  void Value(const char* key, const ObjRef& ref, FieldRole role) {
    // Only a walked reference writes whole objects. Other references give a short identification,
    // which also keeps objects that refer to each other from recursing without end.
    if (role == FieldRole::Walked) {
      json_.Open('[', key);
      ForEachInChain(g_.objects, ref, [&](const TMazeObject& o) { Record(nullptr, o); });
      json_.Close(']');
      return;
    }
    const TMazeObject* o = g_.objects.Get(ref);
    if (o == nullptr) {
      json_.Null(key);
      return;
    }
    json_.Open('{', key);
    json_.Int("t", o->t);
    json_.Int("s", o->s);
    json_.Int("x", o->x);
    json_.Int("y", o->y);
    json_.Int("lv", o->lv);
    json_.Int("mp", o->mp);
    json_.Close('}');
  }
  template <size_t N>
  void Value(const char* key, const std::array<int32_t, N>& values, FieldRole) {
    if constexpr (N == PlayerArraySize) {
      // The counts of w, k and a: their non-zero entries as {"index": count}.
      json_.Open('{', key);
      // The index becomes the key because skipped zeros would shift positions: 0, 0, 5 followed by
      // zeros gives {"2":5}, and all zeros give {}.
      for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] != 0) json_.Int(std::to_string(i).c_str(), values[i]);
      }
      json_.Close('}');
    } else {
      json_.Open('[', key);
      for (int32_t v : values) json_.Int(nullptr, v);
      json_.Close(']');
    }
  }
  // The cells as rows, top first, of two hex digits (the flag byte) a cell.
  void Value(const char* key, const std::array<uint32_t, CellCount>& cells, FieldRole) {
    json_.Open('[', key);
    for (int y = 1; y <= LevelHeight; ++y) {
      std::string row;
      // The mask keeps each cell at two digits, so column x starts at character 2 * (x - 1) of its
      // row; a cell of 0x1A3 appears as A3.
      for (int x = 1; x <= LevelWidth; ++x) row += Format("%02X", cells[CellIndex(x, y)] & 0xFF);
      json_.Text(nullptr, row);
    }
    json_.Close(']');
  }
  template <typename T>
  void Value(const char* key, const std::vector<T>& records, FieldRole) {
    json_.Open('[', key);
    for (const T& r : records) Record(nullptr, r);
    json_.Close(']');
  }

  JsonWriter& json_;
  const Game& g_;
};

}  // namespace

std::string WorldJson(const Game& g) {
  JsonWriter json;
  WorldWriter world(json, g);
  json.Open('{');
  json.Int("tick", g.TickCount);
  json.Int("seed", g.rng.seed);
  json.Int("map", g.MapIndex);
  json.Int("level", g.LevelIndex);
  json.Int("local", g.LocalPlayer != nullptr ? g.LocalPlayer->index : -1);
  json.Open('[', "maps");
  for (const TMazeMaps& map : g.Maps) world.Record(nullptr, map);
  json.Close(']');
  json.Open('[', "players");
  for (const auto& p : g.Players) {
    // An empty slot still writes a null, so a player's position in the array stays its position in
    // g.Players.
    if (p) {
      world.Record(nullptr, *p);
    } else {
      json.Null(nullptr);
    }
  }
  json.Close(']');
  json.Close('}');
  return json.Take() + "\n";
}

}  // namespace quorvex
