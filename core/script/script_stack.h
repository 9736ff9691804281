// The machine stack that scripts run on.
//
// A script nests as deep as the interpreter's limit allows (MaxDepth), and the
// same script must fail at the same depth on every machine of a network game.
// So a run cannot depend on how much of the thread's own stack happens to be
// left: every run switches to a stack of the script's own, big enough for
// the limit in every build of the game, and comes back when it ends. The
// switch stays on the same thread, so whatever a script calls (the message
// log, a dialog of the window) runs where it always does.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorvex::script {

class ScriptStack {
 public:
  ScriptStack();
  ~ScriptStack();
  ScriptStack(const ScriptStack&) = delete;
  ScriptStack& operator=(const ScriptStack&) = delete;

  // Runs body on the script stack and returns when it ends; an exception
  // that leaves body leaves Run the same way, on the caller's stack. A call
  // made while a run is already on the script stack (a dialog opened by a
  // script lets the window run more code) runs body in place.
  template <class Body>
  void Run(Body&& body) {
    auto call = [](void* b) { (*static_cast<std::remove_reference_t<Body>*>(b))(); };
    RunErased(call, &body);
  }

  // The size of the stack, its guard excluded.
  static size_t Size();

 private:
  struct Context;
  void RunErased(void (*call)(void*), void* body);
  static void Entry(unsigned int high, unsigned int low);

  std::unique_ptr<Context> context_;
};

}  // namespace quorvex::script
