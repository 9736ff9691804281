// The campaign's script in a text pane: line numbers in the margin,
// keywords, built-in names, numbers, strings and comments highlighted, and
// "Проверить", which starts the map shown in the editor headless and puts
// the cursor on the error it meets. What is typed goes to the document's
// undo stack a word or a line at a time; while it holds characters the
// script file cannot keep, it is not taken and the pane says which.
// "Во весь рост" lifts the pane out of its dock to the full height of the
// editor's window and puts it back.
#pragma once

#include <QPlainTextEdit>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>

namespace quorvex {
struct Catalogue;
}

class QLabel;

namespace quorvex::editor {

class CampaignDocument;

// A plain text editor with the line numbers in its left margin.
class CodeEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeEditor(QWidget* parent = nullptr);
  int NumberWidth() const;
  void PaintNumbers(QPaintEvent* event);

 Q_SIGNALS:
  // Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z) in the text: the document's undo and redo.
  void UndoPressed();
  void RedoPressed();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* numbers_;
};

class ScriptPane : public QWidget {
  Q_OBJECT

 public:
  ScriptPane(CampaignDocument& doc, std::shared_ptr<const Catalogue> catalogue, QString gameDir,
             QWidget* parent = nullptr);

  CodeEditor* editor() const { return editor_; }
  QLabel* result() const { return result_; }
  // The map "Проверить" starts (the one shown in the editor).
  void SetMap(int map) { map_ = map; }
  // Runs the start section, then reads the whole script and every object's
  // command without running them; returns the first problem (empty: none).
  QString Check();
  // Lifts the pane to the whole height of the editor's window, or puts it
  // back into its dock.
  void SetTall(bool tall);
  bool IsTall() const { return tall_; }
  // Why the text shown is not the document's script; empty when it is.
  QString PendingProblem() const { return pending_; }

 private:
  void ShowScript();
  // Sorts a change of the text into the current typing step or a new one.
  void NoteChange(int position, int removed, int added);

  CampaignDocument& doc_;
  std::shared_ptr<const Catalogue> catalogue_;
  CodeEditor* editor_;
  QLabel* result_;
  int map_ = 0;
  bool showing_ = false;
  QString pending_;
  std::string eol_ = "\r\n";  // the line end the script's file uses
  // Typing: its step number, and what the last change was and where it ended.
  enum class Typed { Nothing, Insert, Delete };
  int typing_ = 0;
  Typed lastTyped_ = Typed::Nothing;
  int lastEnd_ = 0;
  bool lastWasWord_ = false;
  bool tall_ = false;
  bool wasFloating_ = false;
  QRect dockedGeometry_;
};

}  // namespace quorvex::editor
