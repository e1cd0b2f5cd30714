#pragma once

#include "platform/ui/View.h"

#include <QList>

// The six-digit password box of the sheet and of both password screens: six cells with a dot
// each, filled as digits are typed. The box takes the keys itself (a hidden line edit could
// not take focus): digits, Backspace and pastes, each judged by PasswordEntry's rule, so a
// paste holding anything but digits, or one that would pass six digits, changes nothing.
class SixDigitEntry : public platform::View
{
    Q_OBJECT
public:
    // `width` of the box and `dot` size in points; the box is width / 6 high.
    SixDigitEntry(qreal width, qreal dot, QWidget *parent);

    QString text() const { return m_text; }
    // Sets the entry as code does: no entryChanged.
    void setText(const QString &text);
    void clear() { setText(QString()); }

    // Shows the first `count` dots and hides the rest.
    void setDotWithCount(int count);
    QList<QWidget *> pwdIndicatorArr() const { return m_dots; }
    int visibleDots() const;

    // Takes the keyboard (becomes first responder).
    void becomeFirstResponder();

Q_SIGNALS:
    // A change the user made and the rule accepted.
    void entryChanged(const QString &entry);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void offer(const QString &inserted);

    QString m_text;
    QList<QWidget *> m_dots;
};
