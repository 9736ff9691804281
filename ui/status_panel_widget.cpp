#include "ui/status_panel_widget.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace quorvex {
namespace {

// Where each label sits in the panel, in PanelLabel order.
constexpr std::array<int, PanelLabelCount> LabelTops{8, 24, 48, 64, 80, 96, 112, 128, 144, 232};
constexpr int LabelLeft = 8;
// Room kept free between a label's text and the panel's right border.
constexpr int RightMargin = 4;
// The smallest size a text shrinks to before it is cut.
constexpr qreal SmallestPointSize = 6;
constexpr qreal PointStep = 0.5;
// Space between the wand's spells and the inventory when the spells reach
// down to where the inventory starts.
constexpr int InventoryGap = 4;

// The labels whose texts are lists: their long lines wrap between words.
// The others hold one line each.
bool Wraps(PanelLabel label) { return label == PanelLabel::LWand || label == PanelLabel::LRes; }

// Whether text fits into width in font: every line of a one-line label, or
// every word of a wrapping one.
bool Fits(const QFont& font, const QString& text, int width, bool wraps) {
  const QFontMetrics metrics(font);
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!wraps) {
      if (metrics.horizontalAdvance(line) > width) return false;
      continue;
    }
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (metrics.horizontalAdvance(word) > width) return false;
    }
  }
  return true;
}

}  // namespace

StatusPanelWidget::StatusPanelWidget(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Panel1"));
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setFixedWidth(PanelWidth);
  static const char* const names[] = {"Label1", "LPrepare", "LArmor", "LMana", "LGold",
                                      "LDef",   "LOxy",     "LInvis", "LWand", "LRes"};
  for (size_t i = 0; i < labels_.size(); ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(names[i]));
    // Names and item texts come from campaigns: never read them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(Wraps(static_cast<PanelLabel>(i)));
    label->move(LabelLeft, LabelTops[i]);
    labels_[i] = label;
  }
  SetText(PanelLabel::Label1, QString::fromUtf8("Выбранное оружие:"));
}

int StatusPanelWidget::TextWidth() const { return PanelWidth - frameWidth() - RightMargin - LabelLeft; }

void StatusPanelWidget::SetText(PanelLabel label, const QString& text) {
  QLabel* l = Label(label);
  l->setText(text);
  Fit(label);
  if (Wraps(label)) PlaceInventory();
}

QString StatusPanelWidget::Text(PanelLabel label) const { return Label(label)->text(); }

// The label keeps the panel's font while its text fits; a longer text gets
// a smaller size, down to SmallestPointSize, and what still does not fit
// then is cut at the label's edge. The label is as wide as the panel lets
// it be and as high as its lines.
void StatusPanelWidget::Fit(PanelLabel label) {
  QLabel* l = Label(label);
  const int width = TextWidth();
  const bool wraps = Wraps(label);
  QFont fitted = font();
  const qreal base = fitted.pointSizeF();
  if (base > 0) {
    for (qreal size = base; size >= SmallestPointSize; size -= PointStep) {
      fitted.setPointSizeF(size);
      if (Fits(fitted, l->text(), width, wraps)) break;
    }
  }
  l->setFont(fitted);
  l->setFixedWidth(width);
  const int lines = static_cast<int>(l->text().count(QLatin1Char('\n'))) + 1;
  const int height = wraps ? l->heightForWidth(width) : lines * QFontMetrics(fitted).lineSpacing();
  l->setFixedHeight(std::max(height, QFontMetrics(fitted).height()));
}

// The inventory starts at its place, or below the wand's spells when they
// reach further down.
void StatusPanelWidget::PlaceInventory() {
  const QLabel* wand = Label(PanelLabel::LWand);
  int top = LabelTops[static_cast<size_t>(PanelLabel::LRes)];
  if (!wand->text().isEmpty()) top = std::max(top, wand->geometry().bottom() + 1 + InventoryGap);
  Label(PanelLabel::LRes)->move(LabelLeft, top);
}

}  // namespace quorvex
