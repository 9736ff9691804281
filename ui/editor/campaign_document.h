// The campaign being edited: its data, its script, the file it came from and
// the undo stack through which every change goes. No widgets: the document
// and its commands work (and are tested) without a window.
//
// Files: a campaign opened and saved without changes is written back byte
// for byte as it was read (the game's reader accepts odd spacing, LF line
// ends, stray lines, which the usual form would not keep); once its data
// differ from what was read, it is written in the usual form with the line
// end the file used. Saving goes through a temporary file that replaces the
// old one only when everything was written.
#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <string>

#include "ui/editor/campaign_data.h"

namespace quorvex::editor {

// What a change touched, so that views redraw only what they show.
enum class Change {
  Structure,  // maps or levels added, removed, moved, renamed; or everything
  MapText,    // a map's name or description
  Cells,      // a level's cells
  Objects,    // a level's objects
  Starts,     // a map's start points
  Script,     // the script text
};

class CampaignDocument : public QObject {
  Q_OBJECT

 public:
  explicit CampaignDocument(QObject* parent = nullptr);

  // A new campaign: one map with one level and a start point; no file yet.
  void NewCampaign();

  // Reads the campaign file (found as the game finds it) and its script.
  // Throws GameError with the game's message; the document is then as it was.
  void Load(const QString& path);

  // Writes the campaign and, when there is one, its script to path (and
  // path + ".txt") through temporary files, both or neither; the document
  // then names path and is clean. Throws GameError when a file cannot be
  // written (the old files stay as they were), or when the campaign file
  // would not read back as the data (nothing is written; the message says
  // what would be lost).
  void Save(const QString& path);

  // The bytes Save writes for the campaign file.
  std::string CampaignBytes() const;

  const CampaignData& data() const { return data_; }
  const std::string& script() const { return script_; }  // Windows-1251, as in the file
  const std::string& lineEnd() const { return lineEnd_; }
  QString path() const { return path_; }
  QUndoStack& undoStack() { return undo_; }
  bool IsModified() const { return !undo_.isClean(); }

  // For the undo commands only: the data to change, and the notice that they did.
  CampaignData& MutableData() { return data_; }
  void SetScriptBytes(std::string bytes);
  void Touch(Change what, int map = -1, int level = -1) { Q_EMIT Changed(what, map, level); }

 Q_SIGNALS:
  void Changed(Change what, int map, int level);
  // A new campaign or a file was loaded: everything shown is stale.
  void Reset();
  // The document was written to path().
  void Saved();

 private:
  CampaignData data_;
  std::string script_;
  QString path_;
  QString scriptPath_;  // where the script was found, or was last saved
  // What was read: written back as it was while the data are unchanged.
  CampaignData loadedData_;
  std::string loadedBytes_;
  std::string lineEnd_ = "\r\n";
  QUndoStack undo_;
};

// Writes bytes to path through a temporary file. Throws GameError
// ("Не удается сохранить файл: PATH") when it cannot.
void SaveFileBytes(const QString& path, const std::string& bytes);

// Writes two files as a pair: both are written to temporary files first,
// then both replace the old ones; when the second cannot, the first gets
// its old bytes back (or goes, when it is new). Throws GameError as
// SaveFileBytes does, naming the file that could not be written.
void SaveFilePair(const QString& first, const std::string& firstBytes, const QString& second,
                  const std::string& secondBytes);

}  // namespace quorvex::editor
