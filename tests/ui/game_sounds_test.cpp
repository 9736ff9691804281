// The sounds a scripted game makes heard on this machine, recorded by a sink
// of the test's instead of being played; the effects' files as the build
// makes them, and the sound card's voices.
#include "ui/game_sounds.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/scenario.h"
#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

using scenario::Campaign;
using scenario::Fire;
using scenario::Move;
using scenario::Scenario;

struct Heard {
  int step;
  SoundEffect effect;
  bool operator==(const Heard&) const = default;
};

std::string Show(const std::vector<Heard>& heard) {
  std::string out;
  for (const Heard& h : heard) out += std::to_string(h.step) + ":" + SoundFileName(h.effect) + " ";
  return out;
}

class Recorder : public SoundSink {
 public:
  void Play(SoundEffect effect, float volume) override {
    heard.push_back({step, effect});
    volumes.push_back(volume);
  }
  int step = 0;
  std::vector<Heard> heard;
  std::vector<float> volumes;
};

// Which slot's figure walks or fires in a step of a case.
struct Input {
  int step;
  int slot;
  uint16_t word;
};

struct SoundCase {
  const char* name;
  int slots;
  std::vector<std::string> lines;
  std::string script;
  std::vector<Input> inputs;
  int steps;
  std::vector<Heard> expected;
  // Set up before the first step: ammunition, keys.
  void (*prepare)(Scenario&) = nullptr;
};

// A scenario with the walls of its level (rows of '#' and '.', see Campaign).
struct Walled : Scenario {
  std::vector<std::string> walls;
};

std::vector<Heard> Play(const SoundCase& c, GameSounds& sounds, Recorder& recorder, Walled& s) {
  s.setup.slots = c.slots;
  s.setup.sides.assign(static_cast<size_t>(c.slots), 1);
  for (int i = 1; i < c.slots; ++i) s.setup.sides[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
  s.g.listener = &sounds.Listener();
  s.Start(Campaign(s.walls, c.lines), c.script);
  if (c.prepare != nullptr) c.prepare(s);
  sounds.Listen(s.g);
  for (int step = 1; step <= c.steps; ++step) {
    StepInputs inputs = NoInputs();
    for (const Input& in : c.inputs) {
      if (in.step == step) inputs[static_cast<size_t>(in.slot)] = in.word;
    }
    WorldStep(s.g, HeadlessTick(s.g, s.setup, ++s.step, inputs));
    recorder.step = step;
    sounds.Listen(s.g);
  }
  return recorder.heard;
}

void Ammunition(Scenario& s) {
  for (int kind = 0; kind < 7; ++kind) s.Player().w[static_cast<size_t>(kind)] = 5;
}

TEST(GameSounds, ScriptedGamesSoundAsTheyShould) {
  const std::string start = "S 0 0 5 10";
  const SoundCase cases[] = {
      {"a pickup", 1, {start, "O 5 0 6 10 3 0 0 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 2,
       {{1, SoundEffect::Pickup}}},
      {"a pickup with a script's message", 1, {start, "O 5 0 6 10 3 0 0 0 0 0 msg 'hello';"}, "",
       {{1, 0, Move(DirRight)}}, 2, {{1, SoundEffect::Pickup}, {1, SoundEffect::ScriptMessage}}},
      {"a door opened with its key", 1, {start, "O 22 0 6 10 0 0 0 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 2,
       {{1, SoundEffect::Door}},
       [](Scenario& s) { s.Player().k[0] = 1; }},
      {"a locked door", 1, {start, "O 22 0 6 10 0 0 0 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 2, {}},
      {"a switch and the force field it works", 1, {start, "O 13 0 6 10 50 0 0 0 0 0", "O 12 0 20 20 0 0 0 0 0 0"},
       "", {{1, 0, Move(DirRight)}}, 2, {{1, SoundEffect::Switch}}},
      {"a switch working nothing", 1, {start, "O 13 0 6 10 0 0 0 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 2, {}},
      {"a blinking force field is no switch", 1, {start, "O 12 0 20 20 0 0 0 3 3 0"}, "", {}, 20, {}},
      {"a teleport", 1, {start, "O 16 0 6 10 20 12 -1 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 2,
       {{1, SoundEffect::Teleport}}},
      {"a mine walked into without tools", 1, {start, "O 10 0 6 10 5 0 0 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 8,
       {{1, SoundEffect::Explosion}, {1, SoundEffect::PlayerDeath}}},
      {"a map goal", 1, {start, "O 24 0 6 10 0 0 0 0 0 0"}, "", {{1, 0, Move(DirRight)}}, 2,
       {{1, SoundEffect::MapGoal}}},
      {"the start section's message, heard as the game starts", 1, {start}, "msg 'welcome';", {}, 2,
       {{0, SoundEffect::ScriptMessage}}},
      {"another player's pickup", 2, {start, "S 0 0 5 15", "O 5 0 6 15 3 0 0 0 0 0"}, "",
       {{1, 1, Move(DirRight)}}, 2, {}},
  };
  for (const SoundCase& c : cases) {
    Walled s;
    Recorder recorder;
    GameSounds sounds(&recorder);
    const std::vector<Heard> heard = Play(c, sounds, recorder, s);
    EXPECT_EQ(heard, c.expected) << c.name << ": heard " << Show(heard) << " expected " << Show(c.expected);
  }
}

// Each weapon kind fired to the right sounds its own shot in the step it is fired.
TEST(GameSounds, EachWeaponKindHasItsShot) {
  for (int kind = 0; kind < 7; ++kind) {
    Walled s;
    Recorder recorder;
    GameSounds sounds(&recorder);
    const SoundCase c{"", 1, {"S 0 0 5 10"}, "", {{1, 0, Fire(kind, DirRight)}}, 1, {}, Ammunition};
    const std::vector<Heard> heard = Play(c, sounds, recorder, s);
    ASSERT_FALSE(heard.empty()) << "kind " << kind;
    EXPECT_EQ(heard.front(), (Heard{1, ShotOf(kind)})) << "kind " << kind << ": " << Show(heard);
  }
}

// A rocket at a monster: the shot, then its blast, which kills the monster. In a network game a player killed by a
// monster is heard dying and, 222 ticks later, coming back.
TEST(GameSounds, ExplosionsDeathsAndReturns) {
  {
    Walled s;
    Recorder recorder;
    GameSounds sounds(&recorder);
    const SoundCase c{"", 1, {"S 0 0 5 10", "O 1 1 9 10 0 0 0 0 0 0"}, "",
                      {{1, 0, Fire(1, DirRight)}}, 20, {}, Ammunition};
    const std::vector<Heard> heard = Play(c, sounds, recorder, s);
    std::vector<SoundEffect> effects;
    for (const Heard& h : heard) effects.push_back(h.effect);
    EXPECT_EQ(effects, (std::vector<SoundEffect>{SoundEffect::Shot1, SoundEffect::Explosion, SoundEffect::MonsterDeath}))
        << Show(heard);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].step, heard[2].step) << Show(heard);  // the blast kills at once
  }
  {
    Walled s;
    Recorder recorder;
    GameSounds sounds(&recorder);
    // The other player waits walled in, out of the golem's reach.
    s.walls = {"", "", "", "", "", "", "", "", "", "", "", "", "", "....#", "...#.#", "....#"};
    const SoundCase c{"", 2, {"S 0 0 5 10", "S 0 0 5 15", "O 1 2 6 10 0 0 0 0 0 0"}, "",
                      {{1, 0, Move(DirRight)}}, 240, {}};
    const std::vector<Heard> heard = Play(c, sounds, recorder, s);
    ASSERT_EQ(heard.size(), 2u) << Show(heard);
    EXPECT_EQ(heard[0].effect, SoundEffect::PlayerDeath) << Show(heard);
    EXPECT_EQ(heard[1].effect, SoundEffect::PlayerReturn) << Show(heard);
    EXPECT_GE(heard[1].step - heard[0].step, 222) << Show(heard);
  }
}

// Volume and mute reach the sink as they are set; muted or at 0 nothing is
// played, and what was missed is not played later.
TEST(GameSounds, VolumeAndMute) {
  const SoundCase pickup{"", 1, {"S 0 0 5 10", "O 5 0 6 10 3 0 0 0 0 0", "O 5 0 7 10 3 0 0 0 0 0"}, "",
                         {{1, 0, Move(DirRight)}, {4, 0, Move(DirRight)}}, 5, {}};
  struct Case {
    int volume;
    bool muted;
    std::vector<float> volumes;
  };
  const Case cases[] = {{100, false, {1.0f, 1.0f}}, {25, false, {0.25f, 0.25f}}, {80, true, {}}, {0, false, {}}};
  for (const Case& c : cases) {
    Walled s;
    Recorder recorder;
    GameSounds sounds(&recorder);
    sounds.SetVolume(c.volume, c.muted);
    Play(pickup, sounds, recorder, s);
    EXPECT_EQ(recorder.volumes, c.volumes) << c.volume << (c.muted ? " muted" : "");
  }
}

// Listening after every step leaves every step's world exactly as it is
// without anybody listening.
TEST(GameSounds, ListeningLeavesTheWorldAlone) {
  const SoundCase busy{"", 2, {"S 0 0 5 10", "S 0 0 5 15", "O 25 0 9 10 0 0 0 0 0 0", "O 1 0 12 10 0 0 0 0 0 0",
                               "O 13 0 6 15 0 0 0 0 0 0", "O 5 0 5 11 3 0 0 0 0 0 msg 'x';"},
                       "", {{1, 0, Fire(1, DirRight)}, {2, 1, Move(DirRight)}, {3, 0, Move(DirDown)}}, 30, {},
                       Ammunition};
  Scenario quiet, heard;
  Recorder recorder;
  GameSounds sounds(&recorder);
  heard.g.listener = &sounds.Listener();
  for (Scenario* s : {&quiet, &heard}) {
    s->setup.slots = 2;
    s->setup.sides = {1, 2};
    s->Start(Campaign({}, busy.lines));
    busy.prepare(*s);
  }
  sounds.Listen(heard.g);
  for (int step = 1; step <= busy.steps; ++step) {
    for (Scenario* s : {&quiet, &heard}) {
      StepInputs inputs = NoInputs();
      for (const Input& in : busy.inputs) {
        if (in.step == step) inputs[static_cast<size_t>(in.slot)] = in.word;
      }
      WorldStep(s->g, HeadlessTick(s->g, s->setup, ++s->step, inputs));
    }
    sounds.Listen(heard.g);
    ASSERT_EQ(WorldHash(quiet.g), WorldHash(heard.g)) << "step " << step;
  }
  EXPECT_FALSE(recorder.heard.empty());  // there was something to hear
}

// A 16-bit mono PCM WAV file's samples; fails the test on any other layout.
std::vector<int16_t> ReadWav(const std::string& path) {
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  const QByteArray bytes = file.readAll();
  const auto u32 = [&bytes](qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  const auto u16 = [&bytes](qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  std::vector<int16_t> samples;
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
    ADD_FAILURE() << path << ": not a WAV file";
    return samples;
  }
  bool pcm16Mono = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray tag = bytes.mid(at, 4);
    const qsizetype size = u32(at + 4);
    const qsizetype body = at + 8;
    if (body + size > bytes.size()) break;
    if (tag == "fmt " && size >= 16) {
      pcm16Mono = u16(body) == 1 && u16(body + 2) == 1 && u16(body + 14) == 16;
    } else if (tag == "data") {
      samples.resize(static_cast<size_t>(size / 2));
      std::memcpy(samples.data(), bytes.constData() + body, samples.size() * 2);  // little-endian, as is this machine
    }
    at = body + size + (size & 1);
  }
  EXPECT_TRUE(pcm16Mono) << path << ": not 16-bit mono PCM";
  EXPECT_FALSE(samples.empty()) << path << ": no samples";
  return samples;
}

// Every effect starts and ends in silence and eases in and out of it: the
// first sample is (all but) zero, and so are the first and last samples of
// the sound itself, and over its first and last millisecond no sample jumps
// from the one before by more than a sixteenth of full scale: a waveform
// that starts or stops mid-swing is heard as a click. After the sound comes
// at least a fifth of a second of silence, which is all that the output cuts
// off when it stops a finished effect.
TEST(GameSounds, EveryEffectStartsAndEndsWithoutAClick) {
  constexpr int kRate = 22050;
  constexpr int kEdge = kRate / 1000;
  constexpr int kSilence = 16;
  constexpr int kLargestStep = 32768 / 16;
  constexpr size_t kQuietTail = kRate / 5;
  for (int e = 0; e < SoundEffectCount; ++e) {
    const std::string name = SoundFileName(static_cast<SoundEffect>(e));
    const std::vector<int16_t> s = ReadWav(test::BuiltGameDir() + "/sound/" + name);
    // The sound: up to its last sample louder than silence.
    size_t end = s.size();
    while (end > 0 && std::abs(s[end - 1]) <= kSilence) --end;
    if (end < 4 * kEdge) {
      ADD_FAILURE() << name << ": only " << end << " samples of sound";
      continue;
    }
    EXPECT_GE(s.size() - end, kQuietTail) << name << ": the sound ends " << s.size() - end
                                          << " samples before the file";
    EXPECT_LE(std::abs(s.front()), kSilence) << name << " starts at " << s.front();
    EXPECT_LE(std::abs(s[end - 1]), kSilence * 8) << name << " stops at " << s[end - 1];
    int worst = 0;
    size_t where = 0;
    for (size_t i = 0; i < kEdge; ++i) {
      const size_t late = end - 1 - i;
      for (const auto& [step, at] : {std::pair{s[i + 1] - s[i], i}, std::pair{s[late] - s[late - 1], late}}) {
        if (std::abs(step) > worst) {
          worst = std::abs(step);
          where = at;
        }
      }
    }
    EXPECT_LE(worst, kLargestStep) << name << ": a step of " << worst << " at sample " << where << " of "
                                   << end;
  }
}

// An effect heard again while it still sounds plays on a second voice beside
// the first; once every voice is busy more of the same changes nothing (no
// voice is taken back and restarted). Real voices on whatever output the
// machine has: without a device a played voice stays playing.
TEST(QtSoundSink, ARepeatedEffectSoundsBesideTheFirst) {
  test::App();
  QtSoundSink sink(test::BuiltGameDir() + "/sound");
  for (const SoundEffect effect : {SoundEffect::Explosion, SoundEffect::Shot0}) {
    const std::string name = SoundFileName(effect);
    EXPECT_EQ(sink.Sounding(effect), 0) << name;
    sink.Play(effect, 1.0f);
    EXPECT_EQ(sink.Sounding(effect), 1) << name;
    sink.Play(effect, 0.5f);
    EXPECT_EQ(sink.Sounding(effect), 2) << name << ": the second took the first's voice";
    for (int i = 0; i < QtSoundSink::VoicesPerEffect; ++i) sink.Play(effect, 0.5f);
    EXPECT_EQ(sink.Sounding(effect), QtSoundSink::VoicesPerEffect) << name;
  }
  EXPECT_EQ(sink.Sounding(SoundEffect::Door), 0);  // the others' voices are their own
}

}  // namespace
}  // namespace quorvex
