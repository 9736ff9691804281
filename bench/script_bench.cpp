// How fast the interpreter re-reads a loop body: «loop i, 1, 1000000, inc n;»
// must make 5 million passes per second or more.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/game/game.h"
#include "core/script/entry_points.h"

namespace {

using namespace quorvex;

// Gives -1 for a name that is not declared, which can't equal the positive pass total the caller
// expects.
int64_t GlobalInt(const Game& g, const std::string& name) {
  for (const TArgData* v : g.script.ScriptVars) {
    if (v->name == name) return v->ival;
  }
  return -1;
}

void BM_LoopIncPasses(benchmark::State& state) {
  HeadlessHost host;
  Game g(std::make_shared<Catalogue>(), host);
  ClearScript(g);
  PrepareScript(g);
  // Declared once, before timing, so n keeps its value from one iteration to the next.
  RunCommand(g, nullptr, nullptr, "global int, 'i', 0; global int, 'n', 0;");
  // Must match the loop's upper bound in the command text below.
  constexpr int64_t passes = 1000000;
  for (auto _ : state) {
    RunCommand(g, nullptr, nullptr, "loop i, 1, 1000000, inc n;");
  }
  // n is never reset: after 3 iterations it must be 3000000.
  if (GlobalInt(g, "n") != passes * static_cast<int64_t>(state.iterations()) || !host.errors.empty()) {
    state.SkipWithError("the loop did not make every pass");
  }
  state.counters["passes_per_second"] =
      benchmark::Counter(static_cast<double>(passes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopIncPasses)->Unit(benchmark::kMillisecond);

// The same with locals declared by the command, and a function call per pass.
void BM_FunctionCallPasses(benchmark::State& state) {
  HeadlessHost host;
  Game g(std::make_shared<Catalogue>(), host);
  ClearScript(g);
  // sq squares its argument in v0, which is also its result: with i = 3, [sq i] adds 9 to n.
  g.script.ScriptText = "@sq int; mov v0, v0*v0;\r\n";
  PrepareScript(g);
  constexpr int64_t passes = 100000;
  for (auto _ : state) {
    // The declarations run again in every timed command, their cost spread over 100000 passes.
    RunCommand(g, nullptr, nullptr,
               "local int, 'i'; local int, 'n'; loop i, 1, 100000, inc n, [sq i];");
  }
  // The locals belong to the command, so only reported errors are checked, not the sum.
  if (!host.errors.empty()) state.SkipWithError("the script failed");
  state.counters["passes_per_second"] =
      benchmark::Counter(static_cast<double>(passes) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FunctionCallPasses)->Unit(benchmark::kMillisecond);

}  // namespace
