// Panel1, the status panel on the left of the main window: the caption of
// the selected weapon and the labels the tick and the paint write.
#pragma once

#include <QFrame>
#include <QString>

#include <array>

class QLabel;

namespace quorvex {

// The labels of Panel1, top to bottom.
enum class PanelLabel {
  Label1,    // "Выбранное оружие:", fixed
  LPrepare,  // the selected weapon's name, written by the paint
  LArmor,
  LMana,
  LGold,
  LDef,
  LOxy,
  LInvis,
  LWand,
  LRes,
};
inline constexpr int PanelLabelCount = 10;

class StatusPanelWidget : public QFrame {
  Q_OBJECT

 public:
  static constexpr int PanelWidth = 161;

  explicit StatusPanelWidget(QWidget* parent = nullptr);

  // Sets a label's text (plain text; "\n" breaks lines); the label grows
  // with its text and the panel clips it.
  void SetText(PanelLabel label, const QString& text);
  QString Text(PanelLabel label) const;
  QLabel* Label(PanelLabel label) const { return labels_[static_cast<size_t>(label)]; }

 private:
  std::array<QLabel*, PanelLabelCount> labels_{};
};

}  // namespace quorvex
