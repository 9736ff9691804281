// What the rules tell a listener as it happens, for the sounds of things too
// quick to be seen after the step (a magic arrow hits the next cell and is
// gone, a blast may last no longer than its step). The listener only takes
// note: it changes nothing in the world and the rules never ask it anything.
#pragma once

namespace quorvex {

struct TMazeObject;

class SoundListener {
 public:
  virtual ~SoundListener() = default;
  // A shot was just fired or a mine laid: shot's t (2, or 10 for a mine),
  // its kind s, its map and level.
  virtual void Fired(const TMazeObject& shot) = 0;
  // An object has just become a blast of kind s.
  virtual void Blasted(const TMazeObject& blast) = 0;
  // A script's message has reached this machine's log.
  virtual void ScriptMessage() = 0;
};

}  // namespace quorvex
