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
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(path));
    effects_[static_cast<size_t>(e)] = effect;
  }
}

QtSoundSink::~QtSoundSink() = default;

void QtSoundSink::Play(SoundEffect effect, float volume) {
  QSoundEffect* sound = effects_[static_cast<size_t>(effect)];
  if (sound == nullptr || sound->status() == QSoundEffect::Error) return;
  // The slider is heard as loudness, which grows with the logarithm of the power.
  sound->setVolume(static_cast<float>(
      QAudio::convertVolume(volume, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale)));
  sound->play();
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
