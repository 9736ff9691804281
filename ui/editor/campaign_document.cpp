#include "ui/editor/campaign_document.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/world/campaign.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex::editor {
namespace {

std::string ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) Fail("Не удается открыть файл: ", Cp1251FromQString(path));
  const QByteArray raw = file.readAll();
  return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

}  // namespace

namespace {

// Opens a temporary file beside path and writes bytes into it; false when
// either fails. Nothing replaces path before commit().
bool WriteAside(QSaveFile& file, const std::string& bytes) {
  return file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

[[noreturn]] void FailToSave(const QString& path) { Fail("Не удается сохранить файл: ", Cp1251FromQString(path)); }

}  // namespace

void SaveFileBytes(const QString& path, const std::string& bytes) {
  QSaveFile file(path);
  if (!WriteAside(file, bytes) || !file.commit()) FailToSave(path);
}

void SaveFilePair(const QString& first, const std::string& firstBytes, const QString& second,
                  const std::string& secondBytes) {
  QSaveFile a(first), b(second);
  if (!WriteAside(a, firstBytes)) FailToSave(first);
  if (!WriteAside(b, secondBytes)) FailToSave(second);  // a's temporary file goes with a
  // Both are written: only the two renames remain. Should the second fail,
  // the first file gets back what it held.
  QFile old(first);
  const bool existed = old.exists();
  QByteArray before;
  if (existed) {
    if (!old.open(QIODevice::ReadOnly)) FailToSave(first);
    before = old.readAll();
    old.close();
  }
  if (!a.commit()) FailToSave(first);
  if (!b.commit()) {
    if (existed) {
      QSaveFile back(first);
      back.open(QIODevice::WriteOnly);
      back.write(before);
      back.commit();
    } else {
      QFile::remove(first);
    }
    FailToSave(second);
  }
}

CampaignDocument::CampaignDocument(QObject* parent) : QObject(parent) { NewCampaign(); }

void CampaignDocument::NewCampaign() {
  undo_.clear();
  data_ = CampaignData{};
  data_.maps.push_back(NewMap(Cp1251FromUtf8("Новая карта")));
  script_.clear();
  path_.clear();
  scriptPath_.clear();
  loadedData_ = CampaignData{};
  loadedBytes_.clear();
  lineEnd_ = "\r\n";
  undo_.setClean();
  Q_EMIT Reset();
}

void CampaignDocument::Load(const QString& path) {
  const QString found = QString::fromStdString(FindCampaignFile(path.toStdString()));
  std::string bytes = ReadAll(found);
  CampaignData data = ReadCampaignData(bytes);
  const QString scriptPath = QString::fromStdString(ScriptPathFor(found.toStdString()));
  std::string script = QFile::exists(scriptPath) ? ReadAll(scriptPath) : std::string();

  undo_.clear();
  data_ = data;
  loadedData_ = std::move(data);
  lineEnd_ = LineEndOf(bytes);
  loadedBytes_ = std::move(bytes);
  script_ = std::move(script);
  path_ = QFileInfo(found).absoluteFilePath();
  scriptPath_ = QFileInfo(scriptPath).absoluteFilePath();
  undo_.setClean();
  Q_EMIT Reset();
}

std::string CampaignDocument::CampaignBytes() const {
  if (!loadedBytes_.empty() && data_ == loadedData_) return loadedBytes_;
  return WriteCampaignData(data_, lineEnd_);
}

void CampaignDocument::Save(const QString& path) {
  const QString target = QFileInfo(path).absoluteFilePath();
  // The script keeps the name it was found under while the campaign does.
  const QString scriptTarget = target == path_ && !scriptPath_.isEmpty() ? scriptPath_ : target + ".txt";
  const std::string bytes = CampaignBytes();
  // What was read is written back as it was; anything else must read back
  // as the campaign the editor shows, or it is not written at all.
  if (bytes != loadedBytes_) {
    const QString problem = ReadBackProblem(data_, bytes);
    if (!problem.isEmpty()) throw GameError(Cp1251FromQString(problem));
  }
  // The campaign and its script are one piece of work: both or neither.
  if (!script_.empty() || QFile::exists(scriptTarget)) {
    SaveFilePair(target, bytes, scriptTarget, script_);
  } else {
    SaveFileBytes(target, bytes);
  }
  path_ = target;
  scriptPath_ = scriptTarget;
  loadedData_ = data_;
  loadedBytes_ = bytes;
  undo_.setClean();
  Q_EMIT Saved();
}

void CampaignDocument::SetScriptBytes(std::string bytes) {
  script_ = std::move(bytes);
  Q_EMIT Changed(Change::Script, -1, -1);
}

}  // namespace quorvex::editor
