// How large the program draws itself: one whole factor for everything it
// shows. At factor f the application's font is f times its size at 1 and
// every size the style gives (margins, frames, indicators, scroll bars,
// icons) is f times as large, so menus, the status bar and every box built
// from layouts grow alike; a window laid out by hand follows with
// FollowUiScale, which multiplies the places and sizes its code gave.
//
// The factor lives in the application's style (the one place the whole
// program already shares); the main window sets it (TMain), everything else
// reads it with UiScale(). Drawing only: no game state depends on it.
#pragma once

#include <QFont>
#include <QSize>

class QStyle;
class QWidget;

namespace quorvex {

// The largest whole factor f >= 1 with f * unit inside area (1 when even
// one unit does not fit, or unit is empty).
int FitFactor(const QSize& area, const QSize& unit);

// The program's factor: 1 until SetUiScale set another.
int UiScale();

// Sets the program's factor (below 1 counts as 1): the application font and
// style's sizes at factor times their own. Back at 1 the application has its
// own font and style again. Every widget is told (a font and a style change).
void SetUiScale(int factor);

// The application's font as it is at factor 1.
QFont UnscaledFont();
// A new style of the kind the application uses, at factor 1 (the caller owns it).
QStyle* NewUnscaledStyle();

// Lays out a hand-placed window at the program's factor now and whenever it
// is shown or the factor changes: every child placed by the window's code
// (not by a layout) at f times the place and size that code gave it, a fixed
// window size and the icon sizes of lists and buttons likewise. Children
// added later are taken in at the next show or change.
void FollowUiScale(QWidget& window);

// The same, once, at a given factor (the code's own places are kept in the
// widgets, so factors may come in any order).
void ScaleHandPlaced(QWidget& window, int factor);

}  // namespace quorvex
