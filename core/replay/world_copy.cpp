#include "core/replay/world_copy.h"

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "core/game/game_fields.h"

namespace quorvex {
namespace {

bool Inside(std::string_view view, const std::string& text) {
  return view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size();
}

std::string_view SameView(std::string_view view, const Script& from, Script& to) {
  if (view.data() == nullptr) return {};
  const auto at = [&](const std::string& source, const std::string& target) {
    return std::string_view(target).substr(static_cast<size_t>(view.data() - source.data()), view.size());
  };
  if (Inside(view, from.RunText)) return at(from.RunText, to.RunText);
  if (Inside(view, from.commandKept)) return at(from.commandKept, to.commandKept);
  if (Inside(view, from.commandBefore)) return at(from.commandBefore, to.commandBefore);
  to.commandBefore.assign(view);
  return to.commandBefore;
}

// Members that point into the script's own data: variables by their place in
// the store, the running statement's word by its place in the strings.
template <typename T>
inline constexpr bool PointsIntoScript = std::is_same_v<T, TArgData*> ||
                                         std::is_same_v<T, std::vector<TArgData*>> ||
                                         std::is_same_v<T, std::string_view>;

void CopyScript(const Script& from, Script& to) {
  assert(!from.running && !to.running);
  // First every member that holds its own value (the store among them)...
  ForEachField<ScriptData>([&](const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    if constexpr (!PointsIntoScript<Type> && std::is_copy_assignable_v<Type>) {
      if (!field.options.kept) to.*field.member = from.*field.member;
    } else {
      static_assert(PointsIntoScript<Type> || std::is_same_v<Type, std::unique_ptr<script::ScriptStack>>,
                    "copy the new member of the script");
    }
  });

  // ...then the pointers into the store: a pointer to a variable becomes the
  // pointer to the variable at the same place in the copied store.
  std::unordered_map<const TArgData*, size_t> place;
  place.reserve(from.store.size());
  for (size_t i = 0; i < from.store.size(); ++i) place.emplace(&from.store[i], i);
  const auto same = [&](const TArgData* v) -> TArgData* {
    if (v == nullptr) return nullptr;
    const auto found = place.find(v);
    assert(found != place.end());
    return found != place.end() ? &to.store[found->second] : nullptr;
  };
  ForEachField<ScriptData>([&](const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    if constexpr (std::is_same_v<Type, TArgData*>) {
      to.*field.member = same(from.*field.member);
    } else if constexpr (std::is_same_v<Type, std::vector<TArgData*>>) {
      const std::vector<TArgData*>& source = from.*field.member;
      std::vector<TArgData*>& target = to.*field.member;
      target.resize(source.size());
      for (size_t i = 0; i < source.size(); ++i) target[i] = same(source[i]);
    } else if constexpr (std::is_same_v<Type, std::string_view>) {
      // The running statement's word is a view: of RunText, or of one of the
      // two strings that keep a word between runs. The copy views the same
      // place in its own strings; a word viewed anywhere else is kept in
      // commandBefore, where the next run would have moved it anyway.
      to.*field.member = SameView(from.*field.member, from, to);
    }
  });
}

}  // namespace

void CopyGame(const Game& from, Game& to) {
  if (&from == &to) return;

  // Players first: objects and the local player point at them.
  to.Players.resize(from.Players.size());
  std::unordered_map<const TPlayer*, TPlayer*> player;
  for (size_t i = 0; i < from.Players.size(); ++i) {
    const TPlayer* p = from.Players[i].get();
    if (p == nullptr) {
      to.Players[i].reset();
      continue;
    }
    if (to.Players[i]) {
      *to.Players[i] = *p;
    } else {
      to.Players[i] = std::make_unique<TPlayer>(*p);
    }
    player.emplace(p, to.Players[i].get());
  }
  const auto samePlayer = [&](const TPlayer* p) -> TPlayer* {
    if (p == nullptr) return nullptr;
    const auto found = player.find(p);
    assert(found != player.end());
    return found != player.end() ? found->second : nullptr;
  };

  ForEachField<GameData>([&](const auto& field) {
    using Type = typename std::decay_t<decltype(field)>::ValueType;
    if (field.options.kept) return;
    if constexpr (std::is_same_v<Type, std::vector<std::unique_ptr<TPlayer>>>) {
      // copied above
    } else if constexpr (std::is_same_v<Type, TPlayer*>) {
      to.*field.member = samePlayer(from.*field.member);
    } else if constexpr (std::is_same_v<Type, ObjectPool>) {
      // The pool copies every object by its slot, so handles stay valid; an
      // object's owner points at the copy's player.
      ObjectPool& pool = to.*field.member;
      pool.CopyFrom(from.*field.member);
      pool.ForEachLive([&](TMazeObject& o) {
        ForEachField<TMazeObject>([&](const auto& f) {
          if constexpr (std::is_same_v<typename std::decay_t<decltype(f)>::ValueType, TPlayer*>) {
            o.*f.member = samePlayer(o.*f.member);
          }
        });
      });
    } else if constexpr (std::is_same_v<Type, Script>) {
      CopyScript(from.*field.member, to.*field.member);
    } else {
      static_assert(std::is_copy_assignable_v<Type>, "copy the new member of the game");
      to.*field.member = from.*field.member;
    }
  });
}

}  // namespace quorvex
