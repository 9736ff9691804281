#include "ui/editor/script_pane.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QScreen>
#include <QKeyEvent>
#include <QUndoStack>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/script/words.h"
#include "core/world/text.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/script_check.h"
#include "ui/editor/text_checks.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The words as the interpreter knows them, and only those: a word that
// differs in case is another word to it.
QString WordsPattern(const std::vector<std::string_view>& words) {
  QStringList list;
  for (const std::string_view w : words) {
    list << QRegularExpression::escape(QString::fromLatin1(w.data(), static_cast<qsizetype>(w.size())));
  }
  return QStringLiteral("\\b(%1)\\b").arg(list.join(QLatin1Char('|')));
}

class ScriptHighlighter : public QSyntaxHighlighter {
 public:
  explicit ScriptHighlighter(QTextDocument* document)
      : QSyntaxHighlighter(document),
        keywords_(WordsPattern(script::LanguageKeywords())),
        builtins_(WordsPattern(script::LanguageNames())),
        numbers_(QStringLiteral("\\b\\d+(\\.\\d+)?\\b|#\\d+")),
        functions_(QStringLiteral("^@[^;\\s]*")) {
    keywordFormat_.setForeground(QColor(0, 0, 160));
    keywordFormat_.setFontWeight(QFont::Bold);
    builtinFormat_.setForeground(QColor(140, 0, 140));
    numberFormat_.setForeground(QColor(170, 90, 0));
    stringFormat_.setForeground(QColor(0, 120, 0));
    commentFormat_.setForeground(QColor(120, 120, 120));
    commentFormat_.setFontItalic(true);
    functionFormat_.setForeground(QColor(180, 0, 0));
    functionFormat_.setFontWeight(QFont::Bold);
  }

 protected:
  void highlightBlock(const QString& text) override {
    for (const auto& [pattern, format] : {std::pair{&keywords_, &keywordFormat_}, std::pair{&builtins_, &builtinFormat_},
                                          std::pair{&numbers_, &numberFormat_}, std::pair{&functions_, &functionFormat_}}) {
      auto it = pattern->globalMatch(text);
      while (it.hasNext()) {
        const auto m = it.next();
        setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), *format);
      }
    }
    // Strings and comments last: what lies inside them is neither keyword nor number.
    bool inString = false;
    int stringStart = 0;
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('\'')) {
        if (inString) setFormat(stringStart, i - stringStart + 1, stringFormat_);
        inString = !inString;
        stringStart = i;
      } else if (!inString && c == QLatin1Char('/')) {
        setFormat(i, static_cast<int>(text.size()) - i, commentFormat_);
        return;
      }
    }
    if (inString) setFormat(stringStart, static_cast<int>(text.size()) - stringStart, stringFormat_);
  }

 private:
  QRegularExpression keywords_, builtins_, numbers_, functions_;
  QTextCharFormat keywordFormat_, builtinFormat_, numberFormat_, stringFormat_, commentFormat_, functionFormat_;
};

class NumberArea : public QWidget {
 public:
  explicit NumberArea(CodeEditor* editor) : QWidget(editor), editor_(editor) {}
  QSize sizeHint() const override { return QSize(editor_->NumberWidth(), 0); }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_->PaintNumbers(event); }

 private:
  CodeEditor* editor_;
};

// The script shown (LF) and as the file keeps it (the file's own line end).
QString ShownScript(const std::string& cp1251) {
  QString text = QStringFromCp1251(cp1251);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent), numbers_(new NumberArea(this)) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(NumberWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0) {
      numbers_->scroll(0, dy);
    } else {
      numbers_->update(0, rect.y(), numbers_->width(), rect.height());
    }
  });
  setViewportMargins(NumberWidth(), 0, 0, 0);
}

int CodeEditor::NumberWidth() const {
  const int digits = QString::number(std::max(1, blockCount())).size();
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3);
}

bool CodeEditor::event(QEvent* event) {
  // Undo and redo belong to the document: the pane's own would not know of
  // the other changes. The text control claims the keys, so take them first.
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    const bool undo = key->matches(QKeySequence::Undo);
    const bool redo = key->matches(QKeySequence::Redo) || pressed == QKeySequence(Qt::CTRL | Qt::Key_Y);
    if (undo || redo) {
      event->accept();
      if (event->type() == QEvent::KeyPress) Q_EMIT (undo ? UndoPressed() : RedoPressed());
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  numbers_->setGeometry(QRect(r.left(), r.top(), NumberWidth(), r.height()));
}

void CodeEditor::PaintNumbers(QPaintEvent* event) {
  QPainter painter(numbers_);
  painter.fillRect(event->rect(), QColor(235, 235, 235));
  painter.setPen(QColor(110, 110, 110));
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible()) {
      painter.drawText(0, top, numbers_->width() - 4, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
    block = block.next();
  }
}

ScriptPane::ScriptPane(CampaignDocument& doc, std::shared_ptr<const Catalogue> catalogue, QString, QWidget* parent)
    : QWidget(parent), doc_(doc), catalogue_(std::move(catalogue)), editor_(new CodeEditor(this)), result_(new QLabel(this)) {
  editor_->setObjectName(QStringLiteral("ScriptText"));
  // Undo of the script goes through the document, with everything else.
  editor_->setUndoRedoEnabled(false);
  new ScriptHighlighter(editor_->document());
  // Room for a screenful of a function when docked.
  editor_->setMinimumHeight(editor_->fontMetrics().lineSpacing() * 6);
  auto* check = new QPushButton(U("Проверить"), this);
  check->setObjectName(QStringLiteral("CheckScript"));
  check->setToolTip(U("Запустить начало сценария без окна игры и прочитать весь сценарий и команды объектов (F8)"));
  auto* tall = new QPushButton(U("Во весь рост"), this);
  tall->setObjectName(QStringLiteral("TallScript"));
  tall->setCheckable(true);
  tall->setToolTip(U("Показать сценарий во всю высоту окна редактора или вернуть на место"));
  result_->setObjectName(QStringLiteral("ScriptResult"));
  result_->setTextFormat(Qt::PlainText);
  result_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(editor_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(check, 0, Qt::AlignTop);
  row->addWidget(result_, 1);
  row->addWidget(tall, 0, Qt::AlignTop);
  layout->addLayout(row);

  connect(check, &QPushButton::clicked, this, &ScriptPane::Check);
  connect(tall, &QPushButton::toggled, this, &ScriptPane::SetTall);
  connect(editor_, &CodeEditor::UndoPressed, this, [this] {
    lastTyped_ = Typed::Nothing;
    doc_.undoStack().undo();
  });
  connect(editor_, &CodeEditor::RedoPressed, this, [this] {
    lastTyped_ = Typed::Nothing;
    doc_.undoStack().redo();
  });
  connect(editor_->document(), &QTextDocument::contentsChange, this, &ScriptPane::NoteChange);
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    QString text = editor_->toPlainText();
    const QString lost = LostCharactersMessage(text);
    if (!lost.isEmpty() || !pending_.isEmpty()) result_->setText(lost);
    pending_ = lost;
    if (!lost.isEmpty()) return;
    text.replace(QStringLiteral("\n"), QString::fromLatin1(eol_.c_str()));
    EditScript(doc_, Cp1251FromQString(text), typing_);
  });
  connect(&doc_, &CampaignDocument::Reset, this, &ScriptPane::ShowScript);
  connect(&doc_, &CampaignDocument::Changed, this, [this](Change what) {
    if (what == Change::Script) ShowScript();
  });
  ShowScript();
}

// A step is a word with what follows it up to the next word, or a run of
// deletions: a word typed after a blank, a line break, a jump of the cursor
// or a switch between typing and deleting begins the next step.
void ScriptPane::NoteChange(int position, int removed, int added) {
  if (showing_) return;
  bool next = true;
  if (removed == 0 && added == 1) {
    const QChar c = editor_->document()->characterAt(position);
    const bool word = c.isLetterOrNumber() || c == QLatin1Char('_');
    const bool lineBreak = c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    next = lastTyped_ != Typed::Insert || position != lastEnd_ || lineBreak || (word && !lastWasWord_);
    lastTyped_ = Typed::Insert;
    lastEnd_ = position + 1;
    lastWasWord_ = word;
    // What follows a line break begins a step of its own.
    if (lineBreak) lastTyped_ = Typed::Nothing;
  } else if (removed == 1 && added == 0) {
    // Backspace moves the end back by one; Delete keeps it.
    next = lastTyped_ != Typed::Delete || (position != lastEnd_ - 1 && position != lastEnd_);
    lastTyped_ = Typed::Delete;
    lastEnd_ = position;
  } else {
    lastTyped_ = Typed::Nothing;
  }
  if (next) ++typing_;
}

void ScriptPane::SetTall(bool tall) {
  auto* dock = qobject_cast<QDockWidget*>(parentWidget());
  if (dock == nullptr || tall == tall_) return;
  tall_ = tall;
  QWidget* main = dock->parentWidget() != nullptr ? dock->parentWidget()->window() : nullptr;
  if (tall) {
    wasFloating_ = dock->isFloating();
    dockedGeometry_ = dock->geometry();
    dock->setFloating(true);
    // The right half of the editor's window, top to bottom: the level stays
    // in sight beside it.
    const QRect area = main != nullptr ? main->geometry() : dock->screen()->availableGeometry();
    dock->setGeometry(area.x() + area.width() / 2, area.y(), area.width() - area.width() / 2, area.height());
    dock->show();
    dock->raise();
    editor_->setFocus();
  } else {
    dock->setFloating(wasFloating_);
    if (wasFloating_) dock->setGeometry(dockedGeometry_);
  }
  if (auto* button = findChild<QPushButton*>(QStringLiteral("TallScript")); button != nullptr) {
    button->setChecked(tall);
  }
}

void ScriptPane::ShowScript() {
  // The file's own line end; a script of one line or none gets the game's.
  const std::string& script = doc_.script();
  eol_ = script.find('\n') != std::string::npos && script.find("\r\n") == std::string::npos ? "\n" : "\r\n";
  const QString shown = ShownScript(doc_.script());
  if (!pending_.isEmpty()) result_->clear();
  pending_.clear();
  if (editor_->toPlainText() == shown) return;
  // Text put in from outside (undo, another file): what is typed next is a
  // step of its own.
  lastTyped_ = Typed::Nothing;
  showing_ = true;
  const int position = editor_->textCursor().position();
  editor_->setPlainText(shown);
  QTextCursor cursor = editor_->textCursor();
  cursor.setPosition(std::min(position, static_cast<int>(shown.size())));
  editor_->setTextCursor(cursor);
  showing_ = false;
}

QString ScriptPane::Check() {
  // The result shows where it is read, even when the pane sat behind a tab.
  if (auto* dock = qobject_cast<QDockWidget*>(parentWidget()); dock != nullptr) {
    dock->show();
    dock->raise();
  }
  const ScriptCheck start = CheckStartSection(doc_.data(), doc_.script(), map_, catalogue_);
  const std::vector<ScriptFault> faults = CheckScriptAndCommands(doc_.data(), doc_.script());
  QStringList lines;
  QString first;
  int line = 0, column = 0;
  if (!start.message.isEmpty()) {
    first = start.message;
    if (start.line > 0) {
      lines << U("Строка %1, столбец %2: %3").arg(start.line).arg(start.column).arg(start.message);
      line = start.line;
      column = start.column;
    } else {
      lines << start.message;
    }
  }
  for (const ScriptFault& f : faults) {
    // The run of the start section has named this one already.
    if (f.line > 0 && f.line == start.line) continue;
    lines << f.text;
    if (first.isEmpty()) first = f.text;
    if (line == 0 && f.line > 0) {
      line = f.line;
      column = f.column;
    }
  }
  result_->setToolTip(QString());
  if (lines.isEmpty()) {
    result_->setText(U("Начало сценария выполнено, весь сценарий и команды объектов прочитаны: ошибок нет."));
    return QString();
  }
  // A long list would push the text out of the pane: the first few, and all
  // of them in the tooltip.
  constexpr qsizetype Shown = 6;
  QStringList shown = lines.mid(0, Shown);
  if (lines.size() > Shown) shown << U("... и ещё %1 (все - в подсказке)").arg(lines.size() - Shown);
  result_->setText(shown.join(QLatin1Char('\n')));
  result_->setToolTip(lines.join(QLatin1Char('\n')));
  if (line > 0) {
    QTextCursor cursor(editor_->document()->findBlockByNumber(line - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(column - 1, cursor.block().length() - 1));
    editor_->setTextCursor(cursor);
    editor_->setFocus();
  }
  return first;
}

}  // namespace quorvex::editor
