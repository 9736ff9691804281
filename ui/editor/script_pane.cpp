#include "ui/editor/script_pane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QUndoStack>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

#include "core/world/text.h"
#include "ui/editor/campaign_document.h"
#include "core/script/words.h"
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
  for (const char* w : words) list << QString::fromLatin1(w);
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
  auto* check = new QPushButton(U("Проверить"), this);
  check->setObjectName(QStringLiteral("CheckScript"));
  check->setToolTip(U("Запустить начало сценария без окна игры и показать ошибку"));
  result_->setObjectName(QStringLiteral("ScriptResult"));
  result_->setTextFormat(Qt::PlainText);
  result_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(editor_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(check);
  row->addWidget(result_, 1);
  layout->addLayout(row);

  connect(check, &QPushButton::clicked, this, &ScriptPane::Check);
  connect(editor_, &CodeEditor::UndoPressed, this, [this] { doc_.undoStack().undo(); });
  connect(editor_, &CodeEditor::RedoPressed, this, [this] { doc_.undoStack().redo(); });
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    QString text = editor_->toPlainText();
    const QString lost = LostCharactersMessage(text);
    if (!lost.isEmpty() || !pending_.isEmpty()) result_->setText(lost);
    pending_ = lost;
    if (!lost.isEmpty()) return;
    const std::string eol = doc_.script().find("\r\n") != std::string::npos || doc_.script().empty() ? "\r\n" : "\n";
    text.replace(QStringLiteral("\n"), QString::fromLatin1(eol.c_str()));
    EditScript(doc_, Cp1251FromQString(text));
  });
  connect(&doc_, &CampaignDocument::Reset, this, &ScriptPane::ShowScript);
  connect(&doc_, &CampaignDocument::Changed, this, [this](Change what) {
    if (what == Change::Script) ShowScript();
  });
  ShowScript();
}

void ScriptPane::ShowScript() {
  const QString shown = ShownScript(doc_.script());
  if (!pending_.isEmpty()) result_->clear();
  pending_.clear();
  if (editor_->toPlainText() == shown) return;
  showing_ = true;
  const int position = editor_->textCursor().position();
  editor_->setPlainText(shown);
  QTextCursor cursor = editor_->textCursor();
  cursor.setPosition(std::min(position, static_cast<int>(shown.size())));
  editor_->setTextCursor(cursor);
  showing_ = false;
}

QString ScriptPane::Check() {
  const ScriptCheck check = CheckStartSection(doc_.data(), doc_.script(), map_, catalogue_);
  if (check.message.isEmpty()) {
    result_->setText(U("Начало сценария выполнено без ошибок."));
    return QString();
  }
  if (check.line > 0) {
    result_->setText(U("Строка %1, столбец %2: %3").arg(check.line).arg(check.column).arg(check.message));
    QTextCursor cursor(editor_->document()->findBlockByNumber(check.line - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::min(check.column - 1, cursor.block().length() - 1));
    editor_->setTextCursor(cursor);
    editor_->setFocus();
  } else {
    result_->setText(check.message);
  }
  return check.message;
}

}  // namespace quorvex::editor
