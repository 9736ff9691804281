// quorvex-soundgen OUTDIR: synthesises every sound effect of the game into
// OUTDIR as 16-bit mono WAV files at 22050 Hz. Oscillators, noise, filters
// and envelopes only; the same bytes on every run (the noise has a fixed seed).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// The fade at each end of every effect.
constexpr double kEdgeSeconds = 0.005;
// The silence after every effect. The sound system takes an effect for
// finished once it has handed its last samples to the output and then stops
// the output, dropping what it still held (about a tenth of a second): what
// is dropped must be silence, or the effect is cut off short with a click.
constexpr double kQuietTailSeconds = 0.25;

using Samples = std::vector<double>;

// A small deterministic noise source (xorshift), one per sound.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed | 1u) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

double Time(size_t i) { return static_cast<double>(i) / kRate; }

// An oscillator whose frequency follows freq(t); shape maps the phase 0..1 to -1..1.
Samples Tone(double seconds, const std::function<double(double)>& freq, const std::function<double(double)>& shape) {
  Samples out = Silence(seconds);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = shape(phase);
    phase += freq(Time(i)) / kRate;
    phase -= std::floor(phase);
  }
  return out;
}

double Sine(double p) { return std::sin(2 * kPi * p); }
double Square(double p) { return p < 0.5 ? 1.0 : -1.0; }
double Saw(double p) { return 2 * p - 1; }
double Triangle(double p) { return p < 0.5 ? 4 * p - 1 : 3 - 4 * p; }

Samples WhiteNoise(double seconds, uint32_t seed) {
  Noise n(seed);
  Samples out = Silence(seconds);
  for (double& s : out) s = n.Next();
  return out;
}

// One-pole low-pass with a cut-off that may move over time.
Samples LowPass(Samples in, const std::function<double(double)>& cutoff) {
  double y = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const double a = 1 - std::exp(-2 * kPi * cutoff(Time(i)) / kRate);
    y += a * (in[i] - y);
    in[i] = y;
  }
  return in;
}

Samples HighPass(const Samples& in, double cutoff) {
  const Samples low = LowPass(in, [cutoff](double) { return cutoff; });
  Samples out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = in[i] - low[i];
  return out;
}

// Multiplies by an envelope env(t, length).
Samples Shape(Samples in, const std::function<double(double, double)>& env) {
  const double length = Time(in.size());
  for (size_t i = 0; i < in.size(); ++i) in[i] *= env(Time(i), length);
  return in;
}

// A quick attack, then an exponential decay at `rate` per second.
std::function<double(double, double)> Decay(double rate, double attack = 0.004) {
  return [rate, attack](double t, double) { return std::min(1.0, t / attack) * std::exp(-rate * t); };
}

// Attack, hold, then a linear release to silence at the end.
std::function<double(double, double)> Fade(double attack, double release) {
  return [attack, release](double t, double length) {
    return std::min({1.0, t / attack, std::max(0.0, (length - t) / release)});
  };
}

Samples Mix(std::initializer_list<std::pair<double, Samples>> parts) {
  size_t n = 0;
  for (const auto& part : parts) n = std::max(n, part.second.size());
  Samples out(n, 0.0);
  for (const auto& [gain, s] : parts)
    for (size_t i = 0; i < s.size(); ++i) out[i] += gain * s[i];
  return out;
}

// b starts `at` seconds into a.
Samples Overlay(Samples a, const Samples& b, double at, double gain = 1.0) {
  const size_t start = static_cast<size_t>(at * kRate);
  if (a.size() < start + b.size()) a.resize(start + b.size(), 0.0);
  for (size_t i = 0; i < b.size(); ++i) a[start + i] += gain * b[i];
  return a;
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A plucked or struck note: the tone with a few harmonics, decaying.
Samples Bell(double freq, double seconds, double decay) {
  const Samples base = Tone(seconds, [freq](double) { return freq; }, Sine);
  const Samples second = Tone(seconds, [freq](double) { return freq * 2.01; }, Sine);
  const Samples third = Tone(seconds, [freq](double) { return freq * 3.02; }, Sine);
  return Shape(Mix({{0.7, base}, {0.2, second}, {0.1, third}}), Decay(decay));
}

Samples Pickup() {
  const Samples first = Shape(Tone(0.07, [](double) { return 988; }, Triangle), Fade(0.003, 0.02));
  const Samples second = Shape(Tone(0.11, [](double) { return 1480; }, Triangle), Fade(0.003, 0.06));
  return Overlay(first, second, 0.06);
}

Samples Shot(int kind) {
  switch (kind) {
    case 0: {  // bullets: a sharp crack over a short thump
      const Samples crack = Shape(HighPass(WhiteNoise(0.12, 11), 1500), Decay(45));
      const Samples thump = Shape(Tone(0.12, [](double t) { return 160 - 500 * t; }, Sine), Decay(30));
      return Mix({{0.8, crack}, {0.6, thump}});
    }
    case 1: {  // rockets: a whoosh that rises and falls away
      const Samples air = LowPass(WhiteNoise(0.4, 12), [](double t) { return 300 + 2500 * std::sin(kPi * t / 0.4); });
      return Shape(air, Fade(0.05, 0.2));
    }
    case 2: {  // magic arrow: a falling, wavering whistle
      const Samples whistle =
          Tone(0.28, [](double t) { return 1700 - 3500 * t + 60 * std::sin(2 * kPi * 30 * t); }, Sine);
      return Shape(whistle, Fade(0.01, 0.12));
    }
    case 3: {  // mines: a metallic double click as the mine is set down
      const Samples click = Shape(Tone(0.03, [](double) { return 2400; }, Square), Decay(150));
      const Samples clank = Bell(660, 0.18, 25);
      return Overlay(Overlay(click, click, 0.05, 0.7), clank, 0.05, 0.5);
    }
    case 4: {  // napalm: a low roar with crackling
      Noise crackle(14);
      Samples roar = LowPass(WhiteNoise(0.45, 13), [](double) { return 500; });
      for (double& s : roar) s = s * 2.5 + (crackle.Next() > 0.97 ? crackle.Next() : 0.0);
      return Shape(roar, Fade(0.03, 0.25));
    }
    case 5: {  // laser: a fast falling buzz
      const Samples zap = LowPass(Tone(0.2, [](double t) { return 2200 * std::exp(-12 * t) + 200; }, Square),
                                  [](double) { return 4000; });
      return Shape(zap, Decay(12));
    }
    default: {  // dynamite: the fuse's hiss and sparks
      Noise spark(16);
      Samples hiss = HighPass(WhiteNoise(0.35, 15), 3000);
      for (double& s : hiss) s = s * 0.6 + (spark.Next() > 0.985 ? 0.9 : 0.0);
      return Shape(hiss, Fade(0.02, 0.1));
    }
  }
}

Samples Explosion() {
  const Samples body = LowPass(WhiteNoise(0.9, 21), [](double t) { return 120 + 1800 * std::exp(-6 * t); });
  const Samples boom = Tone(0.9, [](double t) { return 70 - 30 * t; }, Sine);
  return Shape(Mix({{2.4, body}, {0.8, boom}}), Decay(5, 0.002));
}

Samples Door() {
  // A creaking hinge, then the door coming to rest.
  const Samples creak =
      Tone(0.42, [](double t) { return 140 + 70 * t + 25 * std::sin(2 * kPi * 9 * t); }, Saw);
  const Samples hinge = Shape(LowPass(creak, [](double) { return 1400; }), Fade(0.05, 0.08));
  const Samples thud = Shape(LowPass(WhiteNoise(0.15, 31), [](double) { return 300; }), Decay(30));
  return Overlay(hinge, thud, 0.4, 2.0);
}

Samples Switch() {
  const Samples click = Shape(HighPass(WhiteNoise(0.025, 41), 2000), Decay(200));
  const Samples clack = Shape(Tone(0.06, [](double) { return 420; }, Square), Decay(80));
  return Overlay(Mix({{0.8, click}}), Mix({{0.4, clack}, {0.6, click}}), 0.06);
}

Samples Teleport() {
  // Three shimmering voices sweeping up.
  const auto voice = [](double ratio) {
    return Tone(0.55, [ratio](double t) { return ratio * (300 + 1400 * t * t / 0.3) * (1 + 0.02 * std::sin(60 * t)); },
                Sine);
  };
  return Shape(Mix({{0.4, voice(1.0)}, {0.3, voice(1.5)}, {0.2, voice(2.0)}}), Fade(0.05, 0.2));
}

Samples MonsterDeath() {
  const Samples growl = LowPass(Tone(0.55, [](double t) { return 200 * std::exp(-2.5 * t) + 45; }, Saw),
                                [](double) { return 900; });
  const Samples rasp = LowPass(WhiteNoise(0.55, 51), [](double) { return 700; });
  return Shape(Mix({{0.9, growl}, {0.8, rasp}}), Fade(0.01, 0.25));
}

// Notes in semitones from A4, each `step` seconds after the last.
Samples Arpeggio(std::initializer_list<int> notes, double step, double ring, double decay) {
  Samples out;
  double at = 0;
  for (const int n : notes) {
    out = Overlay(out, Shape(Tone(ring, [n](double) { return Note(n); }, Triangle), Decay(decay)), at, 0.6);
    at += step;
  }
  return out;
}

Samples PlayerDeath() { return Arpeggio({0, -4, -7, -12, -13}, 0.13, 0.35, 6); }

Samples PlayerReturn() { return Arpeggio({-12, -8, -5, 0}, 0.08, 0.3, 8); }

Samples Message() {
  return Overlay(Bell(Note(7), 0.3, 9), Bell(Note(14), 0.35, 9), 0.12, 0.8);
}

Samples Goal() {
  Samples out = Arpeggio({3, 7, 10, 15}, 0.11, 0.3, 5);
  for (const int n : {3, 7, 10, 15}) {
    out = Overlay(out, Shape(Tone(0.8, [n](double) { return Note(n); }, Triangle), Decay(3)), 0.48, 0.3);
  }
  return out;
}

// 16-bit mono PCM: a RIFF header, then the samples, scaled so the loudest
// reaches `level` of full scale.
bool WriteWav(const std::string& path, Samples s, double level) {
  double peak = 0;
  for (const double v : s) peak = std::max(peak, std::abs(v));
  const double gain = peak > 0 ? level / peak : 0;
  // Every effect rises from silence and falls back to it over a few
  // milliseconds, along half a cosine: the first and last samples are zero
  // and the waveform eases in and out, so neither end clicks, whatever the
  // sound's own envelope (a square wave or noise starts at full swing).
  const size_t edge = std::min(s.size() / 2, static_cast<size_t>(kEdgeSeconds * kRate));
  for (size_t i = 0; i < edge; ++i) {
    const double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(edge));
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
  s.resize(s.size() + static_cast<size_t>(kQuietTailSeconds * kRate), 0.0);

  std::vector<uint8_t> bytes;
  const auto u32 = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto u16 = [&bytes](uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto tag = [&bytes](const char* t) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
  };
  const uint32_t dataSize = static_cast<uint32_t>(s.size() * 2);
  tag("RIFF");
  u32(36 + dataSize);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataSize);
  for (const double v : s) {
    const long q = std::lround(std::clamp(v * gain, -1.0, 1.0) * 32767);
    u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvex-soundgen OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Steady tones sound louder than noise at the same peak: they get less.
  struct Sound {
    const char* name;
    Samples samples;
    double level;
  };
  const std::vector<Sound> sounds = {
      {"pickup", Pickup(), 0.6},
      {"shot0", Shot(0), 0.9},
      {"shot1", Shot(1), 0.8},
      {"shot2", Shot(2), 0.5},
      {"shot3", Shot(3), 0.8},
      {"shot4", Shot(4), 0.9},
      {"shot5", Shot(5), 0.5},
      {"shot6", Shot(6), 0.8},
      {"explosion", Explosion(), 0.95},
      {"door", Door(), 0.5},
      {"switch", Switch(), 0.8},
      {"teleport", Teleport(), 0.6},
      {"monster_death", MonsterDeath(), 0.7},
      {"player_death", PlayerDeath(), 0.8},
      {"player_return", PlayerReturn(), 0.8},
      {"message", Message(), 0.6},
      {"goal", Goal(), 0.85},
  };
  for (const Sound& sound : sounds) {
    const std::string path = dir + "/" + sound.name + ".wav";
    if (!WriteWav(path, sound.samples, sound.level)) {
      std::fprintf(stderr, "quorvex-soundgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
