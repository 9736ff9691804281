// The campaign language's object and player members against the records'
// field lists: every field the list shows to scripts reads, under its member
// name, exactly what the field holds, and a write to it lands in that field
// and nowhere else (or is refused as read-only).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core/world/record_fields.h"
#include "tests/script/script_world.h"

namespace quorvex {
namespace {

using testing::ScriptWorld;

struct Binding {
  std::string member;                         // "x", "w1023", "OnDamage"
  bool text;                                  // a text member
  std::function<std::string&(TMazeObject&, TPlayer&)> textField;
  std::function<int64_t(TMazeObject&, TPlayer&)> read;
  std::function<void(TMazeObject&, TPlayer&, int32_t)> write;
};

// The integer and text fields of R that scripts see, reached through `at`;
// a family of counts by its last kind, a spread record by its own fields.
template <typename R>
void AddBindings(std::vector<Binding>& out, std::function<R&(TMazeObject&, TPlayer&)> at) {
  ForEachField<R>([&](const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    const auto member = field.member;
    const std::string name(field.options.script);
    if constexpr (std::is_same_v<Type, TStartPoint>) {
      if (field.options.spread) {
        AddBindings<TStartPoint>(out, [at, member](TMazeObject& o, TPlayer& p) -> TStartPoint& {
          return at(o, p).*member;
        });
      }
    } else if constexpr (std::is_integral_v<Type>) {
      if (name.empty()) return;
      out.push_back({name, false, nullptr,
                     [at, member](TMazeObject& o, TPlayer& p) -> int64_t { return at(o, p).*member; },
                     [at, member](TMazeObject& o, TPlayer& p, int32_t v) { at(o, p).*member = static_cast<Type>(v); }});
    } else if constexpr (std::is_same_v<Type, std::string>) {
      if (name.empty()) return;
      out.push_back({name, true, [at, member](TMazeObject& o, TPlayer& p) -> std::string& { return at(o, p).*member; },
                     nullptr, nullptr});
    } else if constexpr (std::is_same_v<Type, std::array<int32_t, PlayerArraySize>>) {
      if (name.empty()) return;
      constexpr size_t last = PlayerArraySize - 1;
      out.push_back({name + std::to_string(last), false, nullptr,
                     [at, member](TMazeObject& o, TPlayer& p) -> int64_t { return (at(o, p).*member)[last]; },
                     [at, member](TMazeObject& o, TPlayer& p, int32_t v) { (at(o, p).*member)[last] = v; }});
    }
  });
}

// Each binding as "how a script names it" and "what it names": the owner's
// object members, then the members of the owner's player.
struct Bindings {
  std::vector<Binding> object, player;
  Bindings() {
    AddBindings<TMazeObject>(object, [](TMazeObject& o, TPlayer&) -> TMazeObject& { return o; });
    AddBindings<TPlayer>(player, [](TMazeObject&, TPlayer& p) -> TPlayer& { return p; });
  }
};

// Every integer field seen by scripts, set to a value of its own.
void Fill(ScriptWorld& w, const std::vector<Binding>& bindings) {
  int32_t value = 1;
  for (const Binding& b : bindings) {
    if (!b.text) b.write(*w.hero, *w.g.Players[0], value++);
  }
}

// The members a script may read but not write.
const std::set<std::string> ReadOnly = {"owner.lv", "owner.mp", "p.name", "p.index", "p.pic"};

void CheckBindings(const std::vector<Binding>& bindings, const std::string& prefix, const std::string& declare) {
  ASSERT_FALSE(bindings.empty());
  for (const Binding& b : bindings) {
    SCOPED_TRACE(prefix + b.member);
    ScriptWorld w;
    TMazeObject& o = *w.hero;
    TPlayer& p = *w.g.Players[0];
    Fill(w, bindings);
    if (b.text) {
      // (A message begins with a capital letter.)
      b.textField(o, p) = "Text of " + b.member;
      w.Command(declare + "msg " + prefix + b.member + ";", nullptr);
      EXPECT_EQ(w.Output(), "Text of " + b.member);
      ScriptWorld again;
      again.Command(declare + "mov " + prefix + b.member + ", 'Written';", nullptr);
      EXPECT_EQ(!again.Output().empty(), ReadOnly.count(prefix + b.member) > 0) << again.Output();
      if (again.Output().empty()) {
        EXPECT_EQ(b.textField(*again.hero, *again.g.Players[0]), "Written");
      } else {
        EXPECT_NE(b.textField(*again.hero, *again.g.Players[0]), "Written");
      }
      continue;
    }
    w.Command(declare + "msg " + prefix + b.member + ";", nullptr);
    EXPECT_EQ(w.Output(), std::to_string(b.read(o, p)));

    // A write lands in this field alone, unless the member is read-only.
    std::vector<int64_t> before;
    for (const Binding& other : bindings) before.push_back(other.text ? 0 : other.read(o, p));
    ScriptWorld again;
    Fill(again, bindings);
    again.Command(declare + "mov " + prefix + b.member + ", 1001;", nullptr);
    const std::string refused = again.Output();
    EXPECT_EQ(!refused.empty(), ReadOnly.count(prefix + b.member) > 0) << refused;
    for (size_t i = 0; i < bindings.size(); ++i) {
      if (bindings[i].text) continue;
      const int64_t now = bindings[i].read(*again.hero, *again.g.Players[0]);
      if (&bindings[i] == &b && refused.empty()) {
        // The figure's layer keeps its lowest bit; a side is a byte.
        EXPECT_EQ(now, b.member == "up" ? 1 : b.member == "side" ? 1001 % 256 : 1001);
      } else {
        EXPECT_EQ(now, before[i]) << bindings[i].member << " changed by a write to " << b.member;
      }
    }
  }
}

TEST(MemberBinding, ObjectMembersReadAndWriteTheirListedFields) {
  CheckBindings(Bindings().object, "owner.", "");
}

TEST(MemberBinding, PlayerMembersReadAndWriteTheirListedFields) {
  CheckBindings(Bindings().player, "p.", "local player, 'p', [player 0]; ");
}

}  // namespace
}  // namespace quorvex
