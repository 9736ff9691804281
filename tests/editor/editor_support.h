// What the editor's window tests share: the application and the dialog
// answerer of tests/support/qt_app.h, the shipped catalogue, an editor
// window on it, mouse helpers that work in cells of the level, and the
// bytes of files.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "core/world/records.h"
#include "tests/support/fixtures.h"
#include "tests/support/qt_app.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/level_canvas.h"

namespace quorvex::editor::test {

using quorvex::test::AnswerNextDialog;
using quorvex::test::App;
using quorvex::test::BuiltGameDir;
using quorvex::test::ShippedCatalogue;
using quorvex::test::W;

inline std::string FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing " + path.toStdString() + ">";
  const QByteArray raw = file.readAll();
  return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

inline void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// An editor window on the shipped catalogue, shown (offscreen).
struct Editor {
  QApplication& app = App();
  EditorWindow window{ShippedCatalogue(), QString::fromStdString(BuiltGameDir())};

  Editor() {
    window.show();
    // Shortcuts answer only in the active window.
    QApplication::setActiveWindow(&window);
    window.canvas().setFocus();
  }
  ~Editor() { window.document().undoStack().setClean(); }  // no question on the way out

  LevelCanvas& canvas() { return window.canvas(); }

  static QPoint Centre(QPoint cell) { return QPoint((cell.x() - 1) * CellSize + 12, (cell.y() - 1) * CellSize + 12); }

  // A press at one cell, moves through the cells between, a release at the last.
  void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(&canvas(), button, modifiers, Centre(from));
    const QPoint step = to - from;
    for (int i = 1; i <= 4; ++i) {
      QMouseEvent move(QEvent::MouseMove, QPointF(Centre(from) + step * CellSize * i / 4), canvas().mapToGlobal(QPointF(Centre(from) + step * CellSize * i / 4)),
                       Qt::NoButton, button, modifiers);
      QApplication::sendEvent(&canvas(), &move);
    }
    QTest::mouseRelease(&canvas(), button, modifiers, Centre(to));
  }
  void Click(QPoint cell, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Drag(cell, cell, button, modifiers);
  }
  void Hover(QPoint cell) {
    QMouseEvent move(QEvent::MouseMove, QPointF(Centre(cell)), canvas().mapToGlobal(QPointF(Centre(cell))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas(), &move);
  }
  void Trigger(const char* action) { window.action(action)->trigger(); }
};

}  // namespace quorvex::editor::test
