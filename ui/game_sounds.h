// The game's sound effects on this machine. After every world step (the
// core's repaint) GameSounds looks at the world and at what the rules told
// its listener, finds what is heard here (core/sound/sound_events.h) and
// hands it to a sink: the sound card's (QtSoundSink), or a test's recorder.
// It only reads the world.
#pragma once

#include <QObject>

#include <array>
#include <memory>
#include <string>

#include "core/sound/sound_events.h"

class QSoundEffect;

namespace quorvex {

struct Game;

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Plays an effect at volume 0..1 (never 0: a silent effect is not played).
  virtual void Play(SoundEffect effect, float volume) = 0;
};

// Plays the WAV files of soundDir/ (SoundFileName) through Qt Multimedia.
// Each effect has a few voices: an effect heard again while it still sounds
// starts on a free voice beside the first, which plays on to its end. With
// every voice of the effect busy the new one is left out: a voice is never
// cut short or restarted, since a waveform stopped midway clicks. An effect
// whose file is missing or unreadable stays silent.
class QtSoundSink : public QObject, public SoundSink {
 public:
  static constexpr int VoicesPerEffect = 6;

  // nullptr when there is no audio output to play on (the game made with
  // one stays silent instead of having Qt complain at every effect).
  static std::unique_ptr<QtSoundSink> Create(const std::string& soundDir);
  // Plays on the default output, whether or not the machine has one.
  explicit QtSoundSink(const std::string& soundDir);
  ~QtSoundSink() override;
  void Play(SoundEffect effect, float volume) override;

  // How many voices of the effect are sounding now.
  int Sounding(SoundEffect effect) const;

 private:
  using Voices = std::array<QSoundEffect*, VoicesPerEffect>;
  std::array<Voices, SoundEffectCount> voices_{};
};

class GameSounds {
 public:
  // sink: not owned, may be nullptr (silent); it must outlive this.
  explicit GameSounds(SoundSink* sink) : sink_(sink) {}

  // volume in percent (0..100); muted or 0 plays nothing.
  void SetVolume(int percent, bool muted);

  // What the game's rules tell as they happen (Game::listener).
  SoundListener& Listener() { return notes_; }

  // Called after each world step (and at any other repaint, where nothing
  // new is heard): plays what changed and what was told since the last call.
  void Listen(const Game& g);

 private:
  SoundSink* sink_;
  SoundNotes notes_;
  WorldGlance last_;
  int volume_ = 80;
  bool muted_ = false;
};

}  // namespace quorvex
