// The interpreter against Lua 5.4 on the same loops, both timed in the same
// run: each benchmark iteration runs Quorvex's loop and then its Lua twin and
// measures the thread's CPU time of each. The counter lua_ratio is Quorvex's
// time over Lua's; the interpreter's goals are 2 or less for the counting
// loop, 3 or less for the function call and 1 or less for the string.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <time.h>

#include <memory>
#include <string>

#include "core/game/game.h"
#include "core/script/entry_points.h"

namespace {

using namespace quorvex;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const TArgData* Global(const Game& g, const std::string& name) {
  for (const TArgData* v : g.script.ScriptVars) {
    if (v->name == name) return v;
  }
  return nullptr;
}

// A Lua state with `setup` run once and `loop` compiled once.
class LuaTwin {
 public:
  LuaTwin(const char* setup, const char* loop) : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    ok_ = luaL_dostring(L_, setup) == LUA_OK && luaL_loadstring(L_, loop) == LUA_OK;
  }
  ~LuaTwin() { lua_close(L_); }
  LuaTwin(const LuaTwin&) = delete;
  LuaTwin& operator=(const LuaTwin&) = delete;

  bool Run() {
    lua_pushvalue(L_, -1);
    return ok_ && lua_pcall(L_, 0, 0, 0) == LUA_OK;
  }
  lua_Integer Int(const char* name) {
    lua_getglobal(L_, name);
    const lua_Integer value = lua_tointeger(L_, -1);
    lua_pop(L_, 1);
    return value;
  }
  size_t Length(const char* name) {
    lua_getglobal(L_, name);
    size_t length = 0;
    lua_tolstring(L_, -1, &length);
    lua_pop(L_, 1);
    return length;
  }

 private:
  lua_State* L_;
  bool ok_ = false;
};

// Runs both loops once an iteration; `check` looks at both results afterwards.
template <class Check>
void Compare(benchmark::State& state, Game& g, HeadlessHost& host, const std::string& command,
             LuaTwin& lua, int64_t passes, Check check) {
  double quorvexTime = 0;
  double luaTime = 0;
  bool luaOk = true;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    RunCommand(g, nullptr, nullptr, command);
    const double t1 = ThreadSeconds();
    luaOk = lua.Run() && luaOk;
    const double t2 = ThreadSeconds();
    quorvexTime += t1 - t0;
    luaTime += t2 - t1;
  }
  if (!luaOk || !host.errors.empty() || !check()) {
    state.SkipWithError("a loop did not give the expected result");
    return;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["quorvex_ms"] = quorvexTime * 1e3 / iterations;
  state.counters["lua_ms"] = luaTime * 1e3 / iterations;
  state.counters["lua_ratio"] = luaTime > 0 ? quorvexTime / luaTime : 0;
  state.counters["passes_per_second"] =
      quorvexTime > 0 ? static_cast<double>(passes) * iterations / quorvexTime : 0;
}

// A global counter incremented a million times.
void BM_LoopIncVersusLua(benchmark::State& state) {
  HeadlessHost host;
  Game g(std::make_shared<Catalogue>(), host);
  ClearScript(g);
  PrepareScript(g);
  RunCommand(g, nullptr, nullptr, "global int, 'i', 0; global int, 'n', 0;");
  LuaTwin lua("", "n = 0 for i = 1, 1000000 do n = n + 1 end");
  Compare(state, g, host, "mov n, 0; loop i, 1, 1000000, inc n;", lua, 1000000, [&] {
    const TArgData* n = Global(g, "n");
    return n != nullptr && n->ival == 1000000 && lua.Int("n") == 1000000;
  });
}
BENCHMARK(BM_LoopIncVersusLua)->Unit(benchmark::kMillisecond);

// A script function called once a pass, its result added to a global.
void BM_FunctionCallVersusLua(benchmark::State& state) {
  HeadlessHost host;
  Game g(std::make_shared<Catalogue>(), host);
  ClearScript(g);
  g.script.ScriptText = "@sq int; mov v0, v0*v0;\r\n";
  PrepareScript(g);
  RunCommand(g, nullptr, nullptr, "global int, 'i', 0; global int, 'n', 0;");
  LuaTwin lua("function sq(v) v = v * v return v end",
              "n = 0 for i = 1, 100000 do n = n + sq(i) end");
  // The sum of the squares of 1 to 100000.
  constexpr int64_t sum = int64_t{100000} * 100001 * 200001 / 6;
  Compare(state, g, host, "mov n, 0; loop i, 1, 100000, inc n, [sq i];", lua, 100000, [&] {
    const TArgData* n = Global(g, "n");
    return n != nullptr && n->ival == sum && lua.Int("n") == sum;
  });
}
BENCHMARK(BM_FunctionCallVersusLua)->Unit(benchmark::kMillisecond);

// A global string grown by a number and a comma a pass.
void BM_StringBuildingVersusLua(benchmark::State& state) {
  HeadlessHost host;
  Game g(std::make_shared<Catalogue>(), host);
  ClearScript(g);
  PrepareScript(g);
  RunCommand(g, nullptr, nullptr, "global int, 'i', 0; global str, 's', '';");
  LuaTwin lua("", "s = '' for i = 1, 5000 do s = s .. i .. ',' end");
  // 9 numbers of one digit, 90 of two, 900 of three, 4001 of four, each with its comma.
  constexpr size_t length = 9 * 2 + 90 * 3 + 900 * 4 + 4001 * 5;
  Compare(state, g, host, "mov s, ''; loop i, 1, 5000, mov s, s+i+',';", lua, 5000, [&] {
    const TArgData* s = Global(g, "s");
    return s != nullptr && s->sval.size() == length && lua.Length("s") == length;
  });
}
BENCHMARK(BM_StringBuildingVersusLua)->Unit(benchmark::kMillisecond);

}  // namespace
