/*
 * Implements a password box that holds the typed text but draws only dots. Key presses, pastes and
 * input-method commits all go through offer(), which asks PasswordEntry for the resulting text,
 * stores it, updates the dots and emits the signal. An empty insertion stands for deletion there,
 * so the event handlers must filter out empty input themselves.
 */
#include "SixDigitEntry.h"

#include "tabbar/wallet/core/PasswordEntry.h"

#include "platform/ui/Keyboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {
QColor grey()
{
    return QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
}
} // namespace

SixDigitEntry::SixDigitEntry(qreal width, qreal dot, QWidget *parent)
    : platform::View(parent)
{
    setObjectName("pwdTextField");
    // The height equals one cell's width, so the cells are square.
    const qreal height = width / PasswordEntry::length;
    resize(qRound(width), qRound(height));
    setBackgroundColor(Qt::white);
    setBorder(1, grey());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Digits only: the number pad comes up for it.
    setInputMethodHints(Qt::ImhDigitsOnly);
    const qreal cell = width / PasswordEntry::length;
    for (int i = 0; i < PasswordEntry::length; ++i) {
        auto *indicator = new platform::View(this);
        indicator->setObjectName(QStringLiteral("dot%1").arg(i));
        // Centres the dot in cell i. With width 210 and dot 10 a cell is 35, so the first dot is
        // at x 12.5, rounded to 13, and the second at 47.5, rounded to 48.
        indicator->setGeometry(qRound((cell - dot) / 2 + cell * i), qRound((height - dot) / 2),
                               qRound(dot), qRound(dot));
        indicator->setBackgroundColor(Qt::black);
        indicator->setCornerRadius(dot / 2);
        indicator->setClipsToBounds(true);
        indicator->setHidden(true);
        // Presses on a dot or separator have to reach the box, which takes the focus in
        // mousePressEvent().
        platform::ViewHelpers::setUserInteractionEnabled(indicator, false);
        m_dots.append(indicator);
    }
    for (int k = 1; k < PasswordEntry::length; ++k) {
        auto *line = new platform::View(this);
        line->setObjectName("separator");
        line->setGeometry(qRound(cell * k), 0, 1, qRound(height));
        line->setBackgroundColor(grey());
        platform::ViewHelpers::setUserInteractionEnabled(line, false);
    }
}

// The text is not checked against the entry rule, so the caller must pass valid digits.
void SixDigitEntry::setText(const QString &text)
{
    m_text = text;
    setDotWithCount(int(text.size()));
}

void SixDigitEntry::setDotWithCount(int count)
{
    // A count of zero or less hides all the dots, and one above six shows them all.
    for (int i = 0; i < m_dots.size(); ++i)
        m_dots.at(i)->setHidden(i >= count);
}

int SixDigitEntry::visibleDots() const
{
    int count = 0;
    for (QWidget *indicator : m_dots)
        count += indicator->isHidden() ? 0 : 1;
    return count;
}

void SixDigitEntry::becomeFirstResponder()
{
    platform::Keyboard::becomeFirstResponder(this);
}

void SixDigitEntry::offer(const QString &inserted)
{
    QString next;
    if (!PasswordEntry::change(m_text, inserted, &next))
        return;
    // Text and dots are updated before the signal, so a slot that calls text() or visibleDots()
    // sees the new state.
    m_text = next;
    setDotWithCount(int(m_text.size()));
    Q_EMIT entryChanged(m_text);
}

void SixDigitEntry::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard()->text();
        // An empty clipboard must not be offered, as it would delete the last digit.
        if (!pasted.isEmpty())
            offer(pasted);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        offer(QString());
        event->accept();
        return;
    }
    // Keys whose text is a control character, such as Return or Escape, go on to the base class.
    // Letters are taken here and left to the rule to refuse.
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        offer(event->text());
        event->accept();
        return;
    }
    platform::View::keyPressEvent(event);
}

void SixDigitEntry::inputMethodEvent(QInputMethodEvent *event)
{
    // Composition updates can arrive with an empty commit string, which would otherwise count as a
    // deletion.
    if (!event->commitString().isEmpty())
        offer(event->commitString());
    event->accept();
}

void SixDigitEntry::mousePressEvent(QMouseEvent *event)
{
    becomeFirstResponder();
    platform::View::mousePressEvent(event);
}
