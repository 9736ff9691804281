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

  // Sets a label's text (plain text; "\n" breaks lines). Every text fits
  // into the panel's width: a one-line label shrinks its font as far as it
  // must (to 6 points, then its end is cut), the lists of the wand and the
  // inventory wrap between words; the inventory moves down below a wand
  // text that reaches its place.
  void SetText(PanelLabel label, const QString& text);
  QString Text(PanelLabel label) const;
  QLabel* Label(PanelLabel label) const { return labels_[static_cast<size_t>(label)]; }
  // The width a label's text has, from its left edge to the margin before
  // the panel's right border.
  int TextWidth() const;

 private:
  void Fit(PanelLabel label);
  void PlaceInventory();

  std::array<QLabel*, PanelLabelCount> labels_{};
};

}  // namespace quorvex
