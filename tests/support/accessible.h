#pragma once
// Driving a window as a screen reader, voice control or an acceptance script does, through
// the accessibility interface: a text set whole (no key typed), an action done (no click).
// For the Qt Test window tests.

#include <QAccessible>
#include <QWidget>
#include <QtTest>

namespace testsupport {

// The whole text replaced, as AT-SPI's SetTextContents does.
inline void set_text(QWidget* w, const QString& text) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QVERIFY2(a && a->editableTextInterface() && a->textInterface(), qPrintable(w->objectName()));
    a->editableTextInterface()->replaceText(0, a->textInterface()->characterCount(), text);
}

// QAccessibleActionInterface::pressAction(), toggleAction(), ...
inline void act(QWidget* w, const QString& action) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    QVERIFY2(a && a->actionInterface(), qPrintable(w->objectName()));
    QVERIFY2(a->actionInterface()->actionNames().contains(action), qPrintable(w->objectName() + ": " + action));
    a->actionInterface()->doAction(action);
}

// What the field shows, as a screen reader reads it.
inline QString shown(QWidget* w) {
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(w)->textInterface();
    return t->text(0, t->characterCount());
}

}  // namespace testsupport
