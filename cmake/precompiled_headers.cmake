# Precompiled headers: the standard, Qt and Google Test headers that most files
# of a target include are parsed once per target instead of once per file
# (they are most of what a file costs the compiler). Only headers from outside
# the project go in: a change to the game's own headers rebuilds as before.
# CMake adds -Winvalid-pch: a warning says so if the compiler ever falls
# back to parsing them.

set(QUORVEX_PCH_STD <algorithm> <array> <cstdint> <functional> <map> <memory>
    <optional> <string> <string_view> <vector>)
set(QUORVEX_PCH_QT_CORE <QByteArray> <QDir> <QFile> <QFileInfo> <QString> <QStringList>
    <QTimer>)
set(QUORVEX_PCH_QT_NETWORK <QHostAddress> <QTcpServer> <QTcpSocket>)
set(QUORVEX_PCH_QT_WIDGETS <QImage> <QPainter> <QKeyEvent> <QWidget> <QLabel> <QPushButton>
    <QComboBox> <QMessageBox> <QApplication>)
set(QUORVEX_PCH_TEST <gtest/gtest.h>)
set(QUORVEX_PCH_QT_TEST <QTest> <QSignalSpy>)

# quorvex_precompile(TARGET GROUP...): TARGET's files start from the headers of
# the named groups (STD, QT_CORE, QT_NETWORK, QT_WIDGETS, TEST, QT_TEST).
function(quorvex_precompile target)
  set(headers)
  foreach(group ${ARGN})
    list(APPEND headers ${QUORVEX_PCH_${group}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
