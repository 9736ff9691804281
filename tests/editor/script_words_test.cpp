// The script pane highlights exactly the words the interpreter reads: every
// keyword and predefined name it lists, and no word that differs from one in
// case or by a letter.
#include <QTextBlock>
#include <QTextLayout>

#include <string>
#include <string_view>
#include <vector>

#include "core/script/words.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/script_pane.h"

namespace quorvex::editor::test {
namespace {

// The words of text that the highlighter gives a format in colour (keywords
// and names; numbers, strings and comments are not in the text below).
std::vector<std::string> HighlightedWords(CodeEditor& editor, const QString& text) {
  editor.setPlainText(text);
  std::vector<std::string> words;
  for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
      if (r.format.foreground().color() == QColor(Qt::black) || r.length == 0) continue;
      words.push_back(block.text().mid(r.start, r.length).toStdString());
    }
  }
  return words;
}

std::vector<std::string> Strings(const std::vector<std::string_view>& words) {
  return std::vector<std::string>(words.begin(), words.end());
}

TEST(ScriptWords, TheHighlightedWordsAreTheInterpretersOwn) {
  Editor e;
  CodeEditor& editor = *e.window.scriptPane().editor();
  for (const std::vector<std::string>& words :
       {Strings(script::LanguageKeywords()), Strings(script::LanguageNames())}) {
    ASSERT_FALSE(words.empty());
    // One word a line, and each again with another case or a letter more:
    // only the first stays highlighted.
    QString text;
    for (const std::string& w : words) {
      const QString word = QString::fromStdString(w);
      text += word + QLatin1Char('\n') + word.toUpper() + QLatin1Char(' ') + word + QStringLiteral("x\n");
    }
    EXPECT_EQ(HighlightedWords(editor, text), words);
  }
}

}  // namespace
}  // namespace quorvex::editor::test
