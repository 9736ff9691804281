#include "ui/ui_scale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QIcon>
#include <QPixmap>
#include <QRadioButton>
#include <QStyleFactory>
#include <QVariant>

#include <algorithm>

namespace quorvex {
namespace {

// The application's style at a factor above 1: the style it had, with every
// size multiplied. It remembers the font the application had at 1.
class ScaledStyle : public QProxyStyle {
 public:
  ScaledStyle(QStyle* base, int factor, const QFont& unscaledFont)
      : QProxyStyle(base), factor_(factor), unscaledFont_(unscaledFont) {}

  int Factor() const { return factor_; }
  const QFont& Unscaled() const { return unscaledFont_; }

  // Negative and zero sizes mean "none" or "ask elsewhere": they stay.
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    return size > 0 ? size * factor_ : size;
  }
  // The style's own icons come at a few sizes, and an icon is never drawn
  // larger than its largest picture: each gets a copy f times as large.
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    const QIcon icon = QProxyStyle::standardIcon(which, option, widget);
    if (icon.isNull()) return icon;
    QIcon scaled;
    for (const QSize& size : icon.availableSizes()) {
      const QPixmap picture = icon.pixmap(size);
      scaled.addPixmap(picture);
      scaled.addPixmap(picture.scaled(size * factor_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return scaled.isNull() ? icon : scaled;
  }
  // A push button with a text is never narrower than 80 pixels at 1.
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type == CT_PushButton && button != nullptr && !button->text.isEmpty()) {
      size.setWidth(std::max(size.width(), 80 * factor_));
    }
    return size;
  }
  int layoutSpacing(QSizePolicy::ControlType first, QSizePolicy::ControlType second, Qt::Orientation orientation,
                    const QStyleOption* option, const QWidget* widget) const override {
    const int size = QProxyStyle::layoutSpacing(first, second, orientation, option, widget);
    return size > 0 ? size * factor_ : size;
  }

 private:
  int factor_;
  QFont unscaledFont_;
};

const ScaledStyle* CurrentScaledStyle() {
  return qApp != nullptr ? dynamic_cast<const ScaledStyle*>(QApplication::style()) : nullptr;
}

// The name of the style the application has at 1 ("fusion", ...).
QString UnscaledStyleName() {
  const QStyle* style = QApplication::style();
  if (const ScaledStyle* scaled = CurrentScaledStyle()) style = scaled->baseStyle();
  return style != nullptr ? style->name() : QStringLiteral("fusion");
}

QFont FontAt(const QFont& unscaled, int factor) {
  QFont font = unscaled;
  if (unscaled.pointSizeF() > 0) {
    font.setPointSizeF(unscaled.pointSizeF() * factor);
  } else if (unscaled.pixelSize() > 0) {
    font.setPixelSize(unscaled.pixelSize() * factor);
  }
  return font;
}

// Where a hand-placed widget's code put it, and where the scaling put it
// last: a widget found elsewhere than the scaling left it was placed anew
// by its code, at factor 1.
constexpr const char* CodeGeometry = "quorvexCodeGeometry";
constexpr const char* ScaledGeometry = "quorvexScaledGeometry";
constexpr const char* CodeFixedSize = "quorvexCodeFixedSize";
constexpr const char* CodeIconSize = "quorvexCodeIconSize";

QRect Times(const QRect& r, int f) { return QRect(r.x() * f, r.y() * f, r.width() * f, r.height() * f); }

// The code's value of a property kept under `key`: the present value the
// first time, and whenever the present value is not the one the scaling set.
template <typename T>
T CodeValue(QWidget& w, const char* key, const char* scaledKey, const T& present) {
  const QVariant code = w.property(key);
  const QVariant scaled = w.property(scaledKey);
  if (code.isValid() && scaled.isValid() && scaled.value<T>() == present) return code.value<T>();
  w.setProperty(key, QVariant::fromValue(present));
  return present;
}

// The code's place of a widget: its place and its size are each the code's
// own when they are not what the scaling set (a code may move a control and
// leave its size, or resize it where it is).
QRect CodePlace(QWidget& w) {
  const QRect present = w.geometry();
  const QVariant codeValue = w.property(CodeGeometry);
  const QVariant scaledValue = w.property(ScaledGeometry);
  QRect code = present;
  if (codeValue.isValid() && scaledValue.isValid()) {
    const QRect scaled = scaledValue.toRect();
    const QRect old = codeValue.toRect();
    code.moveTopLeft(present.topLeft() == scaled.topLeft() ? old.topLeft() : present.topLeft());
    code.setSize(present.size() == scaled.size() ? old.size() : present.size());
  }
  w.setProperty(CodeGeometry, code);
  return code;
}

void ScaleIconSize(QWidget& w, int factor) {
  auto* combo = qobject_cast<QComboBox*>(&w);
  auto* button = qobject_cast<QAbstractButton*>(&w);
  if (combo == nullptr && button == nullptr) return;
  const QSize present = combo != nullptr ? combo->iconSize() : button->iconSize();
  const QSize code = CodeValue(w, CodeIconSize, "quorvexScaledIconSize", present);
  const QSize size = code * factor;
  w.setProperty("quorvexScaledIconSize", size);
  if (combo != nullptr) {
    combo->setIconSize(size);
  } else {
    button->setIconSize(size);
  }
}

// A widget's children are its own business unless it is a plain container:
// the parts of a list, a slider or a text box are placed by the widget.
bool HoldsHandPlaced(const QWidget& w) {
  const QMetaObject* type = w.metaObject();
  return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
         qobject_cast<const QGroupBox*>(&w) != nullptr || qobject_cast<const QDialog*>(&w) != nullptr;
}

void ScaleChildren(QWidget& parent, int factor) {
  const bool laidOut = parent.layout() != nullptr;
  for (QObject* object : parent.children()) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr || w->isWindow()) continue;
    if (!laidOut) {
      const QRect code = CodePlace(*w);
      QRect placed = Times(code, factor);
      // A text at the larger font may want a few pixels more than f times
      // its size at 1: it gets them rather than lose its last letter.
      const auto* label = qobject_cast<QLabel*>(w);
      if (label != nullptr && !label->wordWrap()) {
        placed.setSize(placed.size().expandedTo(w->sizeHint()));
      } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
        placed.setWidth(std::max(placed.width(), w->sizeHint().width()));
      }
      w->setGeometry(placed);
      w->setProperty(ScaledGeometry, w->geometry());
    }
    ScaleIconSize(*w, factor);
    if (HoldsHandPlaced(*w)) ScaleChildren(*w, factor);
  }
}

// Keeps a window at the program's factor: on every show and every change of
// the application's font (SetUiScale changes the style first, then the font).
class ScaleFollower : public QObject {
 public:
  explicit ScaleFollower(QWidget& window) : QObject(&window), window_(&window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show) ScaleHandPlaced(*window_, UiScale());
    // The font reaches the window's children by events of their own, in no
    // set order: the window is laid out again after all of them.
    if (event->type() == QEvent::ApplicationFontChange) {
      QMetaObject::invokeMethod(
          this, [this] { if (window_ != nullptr) ScaleHandPlaced(*window_, UiScale()); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

int FitFactor(const QSize& area, const QSize& unit) {
  if (unit.width() <= 0 || unit.height() <= 0) return 1;
  return std::max(1, std::min(area.width() / unit.width(), area.height() / unit.height()));
}

int UiScale() {
  const ScaledStyle* scaled = CurrentScaledStyle();
  return scaled != nullptr ? scaled->Factor() : 1;
}

QFont UnscaledFont() {
  const ScaledStyle* scaled = CurrentScaledStyle();
  return scaled != nullptr ? scaled->Unscaled() : QApplication::font();
}

QStyle* NewUnscaledStyle() { return QStyleFactory::create(UnscaledStyleName()); }

void SetUiScale(int factor) {
  factor = std::max(1, factor);
  if (factor == UiScale()) return;
  const QFont unscaled = UnscaledFont();
  QStyle* base = NewUnscaledStyle();
  if (factor == 1) {
    QApplication::setStyle(base);
  } else {
    QApplication::setStyle(new ScaledStyle(base, factor, unscaled));
  }
  QApplication::setFont(FontAt(unscaled, factor));
}

void ScaleHandPlaced(QWidget& window, int factor) {
  factor = std::max(1, factor);
  const bool fixed = window.minimumSize() == window.maximumSize();
  if (fixed) {
    const QSize code = CodeValue(window, CodeFixedSize, "quorvexScaledFixedSize", window.minimumSize());
    window.setFixedSize(code * factor);
    window.setProperty("quorvexScaledFixedSize", window.minimumSize());
  }
  ScaleChildren(window, factor);
}

void FollowUiScale(QWidget& window) {
  new ScaleFollower(window);
  ScaleHandPlaced(window, UiScale());
}

}  // namespace quorvex
