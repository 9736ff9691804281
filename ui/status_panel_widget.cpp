#include "ui/status_panel_widget.h"

#include <QLabel>

namespace quorvex {
namespace {

// Where each label sits in the panel, in PanelLabel order.
constexpr std::array<int, PanelLabelCount> LabelTops{8, 24, 48, 64, 80, 96, 112, 128, 144, 232};
constexpr int LabelLeft = 8;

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
    label->move(LabelLeft, LabelTops[i]);
    labels_[i] = label;
  }
  SetText(PanelLabel::Label1, QString::fromUtf8("Выбранное оружие:"));
}

void StatusPanelWidget::SetText(PanelLabel label, const QString& text) {
  QLabel* l = Label(label);
  l->setText(text);
  l->adjustSize();
}

QString StatusPanelWidget::Text(PanelLabel label) const { return Label(label)->text(); }

}  // namespace quorvex
