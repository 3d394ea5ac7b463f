#pragma once
// main() for the reference windows' tests: GoogleTest under a real (offscreen) Qt, and the
// typing of text that QTest's key clicks cannot spell (letters beyond ASCII).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#define KOVRAN_QT_TEST_MAIN                              \
    int main(int argc, char** argv) {                    \
        QApplication app(argc, argv);                    \
        ::testing::InitGoogleTest(&argc, argv);          \
        return RUN_ALL_TESTS();                          \
    }

// Types each character as a key press carrying that text, as a keyboard layout would.
inline void type_text(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Shows a window and waits until it is the active one, so that focus moves work.
inline void show_active(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    (void)QTest::qWaitForWindowActive(w);
}
