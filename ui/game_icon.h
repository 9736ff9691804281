// The program as the desktop knows it: its window icon and the name of its
// desktop entry (org.quorvex.Quorvex.desktop), which a Wayland desktop uses
// to match the window to its launcher.
#pragma once

#include <QIcon>
#include <QString>

class QGuiApplication;

namespace quorvex {

inline constexpr const char* DesktopFileName = "org.quorvex.Quorvex";
// The icon's name in the icon theme (the desktop entry's Icon=).
inline constexpr const char* IconName = "quorvex";

// The game's icon at every size found for the program in exeDir: the icons
// the build draws beside bin/ (../icons/NxN/apps/quorvex.png), else those of
// an installed game (../share/icons/hicolor/NxN/apps/quorvex.png from bin/
// or games/), else the icon theme's. A null icon when none is found.
QIcon GameIcon(const QString& exeDir);

// Sets the desktop file name and, when one is found, the window icon of
// every window of the program.
void SetDesktopIdentity(QGuiApplication& app);

}  // namespace quorvex
