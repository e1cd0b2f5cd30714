#pragma once

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

namespace testsupport {

// What a finger and a keyboard do to a widget, for screen tests only.

// A tap in the middle of the widget, where a finger lands.
inline void tap(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A finger dragged over `widget` from `from` to `to` in `steps` moves: the screen positions
// stay fixed even where the widget moves under the finger.
inline void drag(QWidget *widget, QPoint from, QPoint to, int steps = 10)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, origin + at, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Types `text` into `field` one key at a time, as a keyboard would (a surrogate pair goes as
// one key); unlike QTest::keyClicks it takes any character. The field's focus is left as it is.
inline void typeKeys(QWidget *field, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString key(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            key += text.at(++i);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(field, &release);
    }
}

// Focuses `field`, as a tap on it would, then types `text` key by key.
inline void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    typeKeys(field, text);
}

// Text as an input method commits it in one go, for characters beyond the keyboard's.
inline void commitText(QWidget *input, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(input, &event);
}

} // namespace testsupport
