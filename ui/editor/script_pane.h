// The campaign's script in a text pane: line numbers in the margin,
// keywords, built-in names, numbers, strings and comments highlighted, and
// "Проверить", which starts the map shown in the editor headless and puts
// the cursor on the error it meets. What is typed goes to the document's
// undo stack (consecutive typing is one step); while it holds characters the
// script file cannot keep, it is not taken and the pane says which.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <memory>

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
  // Runs the check; returns its message (empty when the start section ran).
  QString Check();
  // Why the text shown is not the document's script; empty when it is.
  QString PendingProblem() const { return pending_; }

 private:
  void ShowScript();

  CampaignDocument& doc_;
  std::shared_ptr<const Catalogue> catalogue_;
  CodeEditor* editor_;
  QLabel* result_;
  int map_ = 0;
  bool showing_ = false;
  QString pending_;
};

}  // namespace quorvex::editor
