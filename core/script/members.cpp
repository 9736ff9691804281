// Object and player members: «owner.x», «p.w5», «mov owner.cmd, '...'».
//
// The member path is what follows the first "." of a name; it is one member
// name, matched exactly, with no chaining («owner.player.name» asks the
// object for a member called "player.name"). A member is reached only
// through a reference that still designates a live record of the right
// class; anything else reads as null and writes nothing.
#include <array>
#include <string_view>

#include "core/script/interpreter.h"
#include "core/world/catalogue.h"
#include "core/world/record_fields.h"

namespace quorvex::script {

namespace {

// ---- TMazeObject --------------------------------------------------------------

enum class ObjField {
  Self, X, Y, T, S, Up, Act, Dir, W, Wait, Lv, Mp, Cmd, OnDamage, P, Player, PName, OName,
  Name, Next, V, Invalid,
};

struct ObjMember {
  ObjField field = ObjField::Invalid;
  int d = 0;  // parameter number of v0 .. v5
};

struct NamedObjField {
  std::string_view name;
  ObjField field;
};

// In reading order; then any name of two characters or more that begins
// with "v": its second character is the parameter number (not a digit: 0).
constexpr std::array<NamedObjField, 20> ObjectMembers = {{
    {"", ObjField::Self},        {"x", ObjField::X},         {"y", ObjField::Y},
    {"t", ObjField::T},          {"s", ObjField::S},         {"up", ObjField::Up},
    {"act", ObjField::Act},      {"dir", ObjField::Dir},     {"w", ObjField::W},
    {"wait", ObjField::Wait},    {"lv", ObjField::Lv},       {"mp", ObjField::Mp},
    {"cmd", ObjField::Cmd},      {"OnDamage", ObjField::OnDamage}, {"p", ObjField::P},
    {"player", ObjField::Player}, {"pname", ObjField::PName}, {"oname", ObjField::OName},
    {"name", ObjField::Name},    {"next", ObjField::Next},
}};

constexpr ObjMember FindObjMember(std::string_view path) {
  for (const NamedObjField& m : ObjectMembers) {
    if (m.name == path) return {m.field, 0};
  }
  if (path.size() >= 2 && path[0] == 'v') {
    const int d = (path[1] >= '0' && path[1] <= '9') ? path[1] - '0' : 0;
    if (d <= 5) return {ObjField::V, d};
  }
  return {};
}

bool IsWritable(ObjField f) {
  switch (f) {
    case ObjField::Lv:
    case ObjField::Mp:
    case ObjField::P:
    case ObjField::Player:
    case ObjField::PName:
    case ObjField::OName:
    case ObjField::Name:
    case ObjField::Invalid:
      return false;
    default:
      return true;
  }
}

int32_t* ObjIntField(TMazeObject& o, const ObjMember& m) {
  switch (m.field) {
    case ObjField::X: return &o.x;
    case ObjField::Y: return &o.y;
    case ObjField::T: return &o.t;
    case ObjField::S: return &o.s;
    case ObjField::Act: return &o.act;
    case ObjField::Dir: return &o.dir;
    case ObjField::W: return &o.w;
    case ObjField::Wait: return &o.wait;
    case ObjField::Lv: return &o.lv;
    case ObjField::Mp: return &o.mp;
    case ObjField::V: return &o.V(m.d);
    default: return nullptr;
  }
}

std::string TypeNameOf(Game& g, const TMazeObject& o) {
  return g.catalogue != nullptr ? TypeName(*g.catalogue, o.t, o.s) : std::string();
}

// ---- TPlayer ----------------------------------------------------------------

enum class PlayerField {
  Self, OnDeath, Name, Side, Index, Pic, Obj, Armor, WandType, Mana, Gold, Def, Oxy, Invis,
  Regen, X, Y, Level, Wand, W, K, A, Invalid,
};

struct PlayerMember {
  PlayerField field = PlayerField::Invalid;
  int n = 0;  // spell slot 1..5, or the kind of w, k, a
};

struct NamedPlayerField {
  std::string_view name;
  PlayerField field;
};

// In reading order; then "wand1" to "wand5", then the families w, k and a.
constexpr std::array<NamedPlayerField, 18> PlayerMembers = {{
    {"", PlayerField::Self},        {"OnDeath", PlayerField::OnDeath},
    {"name", PlayerField::Name},    {"side", PlayerField::Side},
    {"index", PlayerField::Index},  {"pic", PlayerField::Pic},
    {"obj", PlayerField::Obj},      {"armor", PlayerField::Armor},
    {"wand_type", PlayerField::WandType}, {"mana", PlayerField::Mana},
    {"gold", PlayerField::Gold},    {"def", PlayerField::Def},
    {"oxy", PlayerField::Oxy},      {"invis", PlayerField::Invis},
    {"regen", PlayerField::Regen},  {"x", PlayerField::X},
    {"y", PlayerField::Y},          {"level", PlayerField::Level},
}};

// Optional sign and decimal digits; anything else is 0.
constexpr int64_t DecimalOrZero(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');  // at most four digits
  }
  return negative ? -value : value;
}

constexpr PlayerMember FindPlayerMember(std::string_view path) {
  for (const NamedPlayerField& m : PlayerMembers) {
    if (m.name == path) return {m.field, 0};
  }
  // "wand" names have exactly five characters; a fifth that is no digit is 1.
  if (path.size() == 5 && path.substr(0, 4) == "wand") {
    const int n = (path[4] >= '0' && path[4] <= '9') ? path[4] - '0' : 1;
    if (n >= 1 && n <= 5) return {PlayerField::Wand, n};
    return {};
  }
  // «w12» is ammunition of kind 12; «wand12» is w0, because "and1" is no number.
  if (path.size() >= 2 && (path[0] == 'w' || path[0] == 'k' || path[0] == 'a')) {
    const int64_t n = DecimalOrZero(path.substr(1, 4));
    if (n < 0 || n >= PlayerArraySize) return {};
    const PlayerField f =
        path[0] == 'w' ? PlayerField::W : (path[0] == 'k' ? PlayerField::K : PlayerField::A);
    return {f, static_cast<int>(n)};
  }
  return {};
}

// ---- The members against the records' field lists ---------------------------
// Every member a script can name is a field of its record's list, or one of
// these views of other fields; and every field the list shows to scripts is
// found under its name ("w", "k" and "a" with a kind after them).

// The reference itself, the owner's slot, the owner's name, the catalogue
// name, and the owner's or else the catalogue name.
constexpr std::array<std::string_view, 5> DerivedObjectMembers = {"", "p", "pname", "oname", "name"};
// The reference itself.
constexpr std::array<std::string_view, 1> DerivedPlayerMembers = {""};

template <typename Record>
constexpr bool InList(std::string_view name) {
  bool found = false;
  ForEachField<Record>([&](const auto& field) {
    found = found || field.options.script == name;
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    if constexpr (std::is_same_v<Type, TStartPoint>) {
      if (field.options.spread) found = found || InList<TStartPoint>(name);
    }
  });
  return found;
}

// A family's member name with a kind after it ("w1023"), built at compile time.
struct MemberName {
  std::array<char, 16> text{};
  size_t size = 0;
  constexpr MemberName(std::string_view family, int kind) {
    for (char c : family) text[size++] = c;
    int unit = 1;
    while (unit * 10 <= kind) unit *= 10;
    for (; unit > 0; unit /= 10) text[size++] = static_cast<char>('0' + kind / unit % 10);
  }
  constexpr std::string_view View() const { return {text.data(), size}; }
};

template <typename Record, typename Find, typename Invalid>
constexpr bool ListedFieldsAreFound(Find find, Invalid invalid) {
  bool found = true;
  ForEachField<Record>([&](const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    if constexpr (std::is_same_v<Type, TStartPoint>) {
      if (field.options.spread) {
        ForEachField<TStartPoint>([&](const auto& inner) {
          if (!inner.options.script.empty()) found = found && find(inner.options.script).field != invalid;
        });
      }
    } else if constexpr (std::is_same_v<Type, std::array<int32_t, PlayerArraySize>>) {
      if (field.options.script.empty()) return;
      // A family: the first and the last kind ("w0", "w1023").
      const MemberName first(field.options.script, 0), last(field.options.script, PlayerArraySize - 1);
      found = found && find(first.View()).field != invalid && find(last.View()).field != invalid;
    } else {
      if (!field.options.script.empty()) found = found && find(field.options.script).field != invalid;
    }
  });
  return found;
}

template <typename Record, typename Table, typename Derived>
constexpr bool BoundMembersAreListed(const Table& table, const Derived& derived) {
  for (const auto& m : table) {
    bool isDerived = false;
    for (std::string_view d : derived) isDerived = isDerived || d == m.name;
    if (!isDerived && !InList<Record>(m.name)) return false;
  }
  return true;
}

static_assert(BoundMembersAreListed<TMazeObject>(ObjectMembers, DerivedObjectMembers),
              "an object member is neither a listed field nor a derived view");
static_assert(ListedFieldsAreFound<TMazeObject>(FindObjMember, ObjField::Invalid),
              "a field the list shows to scripts is not an object member");
static_assert(BoundMembersAreListed<TPlayer>(PlayerMembers, DerivedPlayerMembers),
              "a player member is neither a listed field nor a derived view");
static_assert(ListedFieldsAreFound<TPlayer>(FindPlayerMember, PlayerField::Invalid),
              "a field the list shows to scripts is not a player member");

int32_t* PlayerIntField(TPlayer& p, const PlayerMember& m) {
  switch (m.field) {
    case PlayerField::Armor: return &p.armor;
    case PlayerField::WandType: return &p.wand_type;
    case PlayerField::Mana: return &p.mana;
    case PlayerField::Gold: return &p.gold;
    case PlayerField::Def: return &p.def;
    case PlayerField::Oxy: return &p.oxy;
    case PlayerField::Invis: return &p.invis;
    case PlayerField::Regen: return &p.regen;
    case PlayerField::X: return &p.start_point.x;
    case PlayerField::Y: return &p.start_point.y;
    case PlayerField::Level: return &p.start_point.level;
    case PlayerField::Wand: return &p.Wand(m.n);
    case PlayerField::W: return &p.w[static_cast<size_t>(m.n)];
    case PlayerField::K: return &p.k[static_cast<size_t>(m.n)];
    case PlayerField::A: return &p.a[static_cast<size_t>(m.n)];
    default: return nullptr;
  }
}

}  // namespace

int ReadObjectMember(Game& g, TArgData& v) {
  Script& s = g.script;
  v.ival = kind_none;
  TMazeObject* o = LiveObject(g, v.ref);
  if (o == nullptr) {
    s.RefResult = ScriptRef{};
    return kind_obj;
  }
  const ObjMember m = FindObjMember(v.sval);
  int kind = kind_int;
  switch (m.field) {
    case ObjField::Self:
      s.RefResult = v.ref;
      kind = kind_obj;
      break;
    case ObjField::Up:
      s.IntResult = o->up;
      break;
    case ObjField::Cmd:
      SetStrResult(s, o->cmd);
      kind = kind_str;
      break;
    case ObjField::OnDamage:
      SetStrResult(s, o->OnDamage);
      kind = kind_str;
      break;
    case ObjField::P: {
      const TPlayer* p = PlayerOfObject(g, *o);
      s.IntResult = p != nullptr ? p->index : -1;
      break;
    }
    case ObjField::Player:
      s.RefResult = RefToPlayer(g, PlayerOfObject(g, *o));
      kind = kind_player;
      break;
    case ObjField::PName: {
      const TPlayer* p = PlayerOfObject(g, *o);
      SetStrResult(s, p != nullptr ? p->name : std::string());
      kind = kind_str;
      break;
    }
    case ObjField::OName:
      SetStrResult(s, TypeNameOf(g, *o));
      kind = kind_str;
      break;
    case ObjField::Name: {
      const TPlayer* p = PlayerOfObject(g, *o);
      SetStrResult(s, p != nullptr ? p->name : TypeNameOf(g, *o));
      kind = kind_str;
      break;
    }
    case ObjField::Next:
      s.RefResult = RefToObject(o->next);
      kind = kind_obj;
      break;
    case ObjField::Invalid:
      Raise(g, Msg::ObjMember, v.sval);
    default:
      s.IntResult = *ObjIntField(*o, m);
      break;
  }
  v.ival = kind;
  return kind;
}

void WriteObjectMember(Game& g, TArgData& v) {
  const VarPin pin(&v);
  if (v.sval.empty()) {
    const ScriptRef r = ReadRef(g, kind_obj);
    if (pin.Alive()) v.ref = r;
    return;
  }
  const TMazeObject* o = LiveObject(g, v.ref);
  if (o == nullptr) {
    SkipValueText(g);  // nothing to write to; the statement still ends normally
    return;
  }
  const std::string path = v.sval;
  const ObjMember m = FindObjMember(path);
  if (!IsWritable(m.field)) Raise(g, Msg::ObjMemberWrite, path);
  const ObjRef handle = o->self;
  switch (m.field) {
    case ObjField::Self:
      break;  // handled above
    case ObjField::Cmd:
    case ObjField::OnDamage: {
      std::string text = ReadString(g);
      if (TMazeObject* live = g.objects.Get(handle)) {
        (m.field == ObjField::Cmd ? live->cmd : live->OnDamage) = std::move(text);
      }
      break;
    }
    case ObjField::Next: {
      // Any link is allowed: the engine's chain walks are cycle-safe.
      const ScriptRef r = ReadRef(g, kind_obj);
      if (TMazeObject* live = g.objects.Get(handle)) {
        live->next = r.kind == kind_obj ? r.obj : ObjRef{};
      }
      break;
    }
    case ObjField::Up: {
      const int64_t value = ReadIntExpr(g);
      if (TMazeObject* live = g.objects.Get(handle)) live->up = static_cast<uint8_t>(value & 1);
      break;
    }
    default: {
      const int64_t value = ReadIntExpr(g);
      if (TMazeObject* live = g.objects.Get(handle)) {
        *ObjIntField(*live, m) = static_cast<int32_t>(value);
        if (m.field == ObjField::X || m.field == ObjField::Y) g.objects.Moved(*live);
      }
      break;
    }
  }
}

int ReadPlayerMember(Game& g, TArgData& v) {
  Script& s = g.script;
  v.ival = kind_none;
  TPlayer* p = LivePlayer(g, v.ref);
  if (p == nullptr) {
    s.RefResult = ScriptRef{};
    return kind_player;
  }
  const PlayerMember m = FindPlayerMember(v.sval);
  int kind = kind_int;
  switch (m.field) {
    case PlayerField::Self:
      s.RefResult = v.ref;
      kind = kind_player;
      break;
    case PlayerField::OnDeath:
      SetStrResult(s, p->OnDeath);
      kind = kind_str;
      break;
    case PlayerField::Name:
      SetStrResult(s, p->name);
      kind = kind_str;
      break;
    case PlayerField::Side: s.IntResult = p->side; break;
    case PlayerField::Index: s.IntResult = p->index; break;
    case PlayerField::Pic: s.IntResult = p->pic; break;
    case PlayerField::Obj:
      s.RefResult = RefToObject(p->obj);
      kind = kind_obj;
      break;
    case PlayerField::Invalid:
      Raise(g, Msg::PlayerMember, v.sval);
    default:
      s.IntResult = *PlayerIntField(*p, m);
      break;
  }
  v.ival = kind;
  return kind;
}

void WritePlayerMember(Game& g, TArgData& v) {
  const VarPin pin(&v);
  if (v.sval.empty()) {
    const ScriptRef r = ReadRef(g, kind_player);
    if (pin.Alive()) v.ref = r;
    return;
  }
  const ScriptRef target = v.ref;
  if (LivePlayer(g, target) == nullptr) {
    SkipValueText(g);
    return;
  }
  const std::string path = v.sval;
  const PlayerMember m = FindPlayerMember(path);
  switch (m.field) {
    case PlayerField::Self:
      break;  // handled above
    case PlayerField::OnDeath: {
      std::string text = ReadString(g);
      if (TPlayer* p = LivePlayer(g, target)) p->OnDeath = std::move(text);
      break;
    }
    case PlayerField::Side: {
      const int64_t value = ReadIntExpr(g);
      if (TPlayer* p = LivePlayer(g, target)) p->side = static_cast<uint8_t>(value & 0xFF);
      break;
    }
    case PlayerField::Name:
    case PlayerField::Index:
    case PlayerField::Pic:
    case PlayerField::Obj:
    case PlayerField::Invalid:
      Raise(g, Msg::PlayerMemberWrite, path);
    default: {
      const int64_t value = ReadIntExpr(g);
      if (TPlayer* p = LivePlayer(g, target)) *PlayerIntField(*p, m) = static_cast<int32_t>(value);
      break;
    }
  }
}

}  // namespace quorvex::script
