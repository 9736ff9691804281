#include "ui/game_sounds.h"

#include <QAudio>
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace quorvex {

namespace {

// Asking for the audio outputs makes the sound system's client say on stderr
// why it found no sound server; a machine without sound plays silently and
// says nothing.
void QuietAboutSound(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

std::unique_ptr<QtSoundSink> QtSoundSink::Create(const std::string& soundDir) {
  const QtMessageHandler previous = qInstallMessageHandler(QuietAboutSound);
  const bool outputs = !QMediaDevices::audioOutputs().isEmpty();
  qInstallMessageHandler(previous);
  // Without a device Qt would complain on every effect; the game stays silent instead.
  if (!outputs) return nullptr;
  return std::unique_ptr<QtSoundSink>(new QtSoundSink(soundDir));
}

QtSoundSink::QtSoundSink(const std::string& soundDir) {
  for (int e = 0; e < SoundEffectCount; ++e) {
    const QString path = QFile::decodeName((soundDir + "/" + SoundFileName(static_cast<SoundEffect>(e))).c_str());
    if (!QFile::exists(path)) continue;
    // The voices of one file share its samples (Qt loads a file once).
    for (QSoundEffect*& voice : voices_[static_cast<size_t>(e)]) {
      voice = new QSoundEffect(this);
      voice->setSource(QUrl::fromLocalFile(path));
    }
  }
}

QtSoundSink::~QtSoundSink() = default;

void QtSoundSink::Play(SoundEffect effect, float volume) {
  for (QSoundEffect* voice : voices_[static_cast<size_t>(effect)]) {
    if (voice == nullptr || voice->status() == QSoundEffect::Error) return;
    if (voice->isPlaying()) continue;
    // The slider is heard as loudness, which grows with the logarithm of the power.
    voice->setVolume(static_cast<float>(
        QAudio::convertVolume(volume, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale)));
    voice->play();
    return;
  }
}

int QtSoundSink::Sounding(SoundEffect effect) const {
  const Voices& voices = voices_[static_cast<size_t>(effect)];
  return static_cast<int>(
      std::count_if(voices.begin(), voices.end(), [](const QSoundEffect* v) { return v != nullptr && v->isPlaying(); }));
}

void GameSounds::SetVolume(int percent, bool muted) {
  volume_ = std::clamp(percent, 0, 100);
  muted_ = muted;
}

void GameSounds::Listen(const Game& g) {
  WorldGlance now = GlanceAt(g);
  const std::vector<ToldSound> told = notes_.Take();
  if (sink_ != nullptr && !muted_ && volume_ > 0) {
    for (const SoundEffect effect : SoundsBetween(last_, now, told)) {
      sink_->Play(effect, static_cast<float>(volume_) / 100.0f);
    }
  }
  last_ = std::move(now);
}

}  // namespace quorvex
