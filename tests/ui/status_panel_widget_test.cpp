// The status panel's texts fit into its 161 pixels.
#include "ui/status_panel_widget.h"

#include <QLabel>

#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

// Every line of a one-line label within the label, and the label within
// the panel; prints what was too wide.
void ExpectFits(const StatusPanelWidget& panel, PanelLabel which) {
  const QLabel& label = *panel.Label(which);
  SCOPED_TRACE(label.objectName().toStdString() + ": " + label.text().toStdString());
  EXPECT_LE(label.geometry().right(), panel.contentsRect().right()) << "the label reaches past the panel";
  const QFontMetrics metrics(label.font());
  for (const QString& line : label.text().split(QLatin1Char('\n'))) {
    if (label.wordWrap()) {
      for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        EXPECT_LE(metrics.horizontalAdvance(word), label.contentsRect().width()) << word.toStdString();
      }
    } else {
      EXPECT_LE(metrics.horizontalAdvance(line), label.contentsRect().width()) << line.toStdString();
    }
  }
  const int lines = static_cast<int>(label.text().count(QLatin1Char('\n'))) + 1;
  EXPECT_GE(label.height(), lines * metrics.height()) << "lines cut off at the bottom";
}

TEST(StatusPanel, TextsFitIntoThePanel) {
  test::App();
  StatusPanelWidget panel;
  panel.resize(StatusPanelWidget::PanelWidth, 560);
  const struct {
    PanelLabel label;
    const char* text;
  } cases[] = {
      {PanelLabel::LPrepare, "Огнемёт дальнего действия"},
      {PanelLabel::LArmor, "Броня: -2147483648"},
      {PanelLabel::LMana, "Мана: 2147483647"},
      {PanelLabel::LGold, "Золото: 1000000"},
      {PanelLabel::LDef, "Инструменты: 250"},
      {PanelLabel::LOxy, "Кислород: 1000"},
      // 222 ticks at 70 ms: the text that used to end in "се".
      {PanelLabel::LInvis, "Респаун через: 15.54 сек"},
      {PanelLabel::LWand,
       "\"Посох великого огненного мастера\"\n(регенерация маны +12)\n• [1] Огненный шар: 5м\n"
       "• [2] Ледяная стрела: 10м\n• [3] Молния: 15м\n• [4] Телепортация: 20м\n• [5] Невидимость: 25м"},
      {PanelLabel::LRes,
       "Боеприпасы:\n\n• {1} Гранаты осколочные: 12 ед.\n• Стрелы с серебряными наконечниками: 300 ед.\n\n"
       "Ключи:\n\n• Ключ от северной двери: 1 шт.\n\nПредметы:\n\n• Амулет повелителя чудовищ x3"},
  };
  for (const auto& c : cases) panel.SetText(c.label, QString::fromUtf8(c.text));
  for (const auto& c : cases) {
    EXPECT_EQ(panel.Text(c.label), QString::fromUtf8(c.text)) << "the text itself stays whole";
    ExpectFits(panel, c.label);
  }
  ExpectFits(panel, PanelLabel::Label1);
  // The respawn time is whole: its last word is on show.
  const QLabel& respawn = *panel.Label(PanelLabel::LInvis);
  EXPECT_GE(respawn.width(),
            QFontMetrics(respawn.font()).horizontalAdvance(QString::fromUtf8("Респаун через: 15.54 сек")));
  // The long spell list pushes the inventory down instead of running into it.
  EXPECT_GT(panel.Label(PanelLabel::LRes)->y(), panel.Label(PanelLabel::LWand)->geometry().bottom());
}

// Short texts keep the panel's own font and their places.
TEST(StatusPanel, ShortTextsKeepFontAndPlace) {
  test::App();
  StatusPanelWidget panel;
  panel.SetText(PanelLabel::LArmor, QString::fromUtf8("Броня: 5"));
  panel.SetText(PanelLabel::LInvis, QString::fromUtf8("Респаун через: 15.54 сек"));
  panel.SetText(PanelLabel::LInvis, QString::fromUtf8("Невидимость: 0.00 сек"));
  panel.SetText(PanelLabel::LWand, QString());
  panel.SetText(PanelLabel::LRes, QString::fromUtf8("Боеприпасы:\n\n\nКлючи:\n\n\nПредметы:\n"));
  for (PanelLabel label : {PanelLabel::LArmor, PanelLabel::LInvis, PanelLabel::LRes}) {
    const QLabel& l = *panel.Label(label);
    EXPECT_EQ(l.font().pointSizeF(), panel.font().pointSizeF()) << l.objectName().toStdString();
    ExpectFits(panel, label);
  }
  EXPECT_EQ(panel.Label(PanelLabel::LRes)->pos(), QPoint(8, 232));
  EXPECT_EQ(panel.Label(PanelLabel::LInvis)->pos(), QPoint(8, 128));
}

}  // namespace
}  // namespace quorvex
