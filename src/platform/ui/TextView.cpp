/*
 * Gives Qt's plain text editor the looks and touch behaviour of a phone's text view. Handlers of
 * user events raise m_userEdit around the editor's own handling, and textEdited is emitted only
 * for changes made while it is above 0. Painting goes in layers: a rounded background if there is
 * one, the editor's text, then the tinted cursor. The corner radius decides who fills the
 * background, so a new radius also sets the colour again and renews the mask.
 */
#include "TextView.h"

#include "Keyboard.h"
#include "RoundClip.h"
#include "ScrollAreaIndicator.h"
#include "TouchTracker.h"
#include "View.h"

#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>

namespace platform {

TextView::TextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    TouchTracker::install();
    Keyboard::install();
    // TouchTracker looks for this property: a press here is passed on at once, and a drag that
    // starts here stays with the text instead of moving an enclosing ScrollView.
    setProperty("velmoraForwardsTouches", true);
    setFrameShape(QFrame::NoFrame);
    ScrollAreaIndicator::attach(this);
    // Like the phone, it starts editing when the tap ends, after the screen saw the tap begin.
    setFocusPolicy(Qt::NoFocus);
    setFont(ViewHelpers::systemFont(12));
    setTextColor(Qt::black);
    setBackgroundColor(Qt::white);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_userEdit > 0)
            Q_EMIT textEdited();
    });
}

TextView::TextView(const QRect &frame, QWidget *parent)
    : TextView(parent)
{
    setGeometry(frame);
    if (parent)
        show();
}

void TextView::setShowsVerticalScrollIndicator(bool shows)
{
    ScrollAreaIndicator::attach(this)->setShown(shows);
}

void TextView::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TextView::setFontSize(qreal size)
{
    setFont(ViewHelpers::systemFont(size));
}

void TextView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    // A rounded view paints its colour itself, with blended corners; the editor would fill
    // its whole rectangle.
    QPalette p = palette();
    p.setColor(QPalette::Base, m_cornerRadius > 0 ? QColor(Qt::transparent) : color);
    setPalette(p);
    viewport()->update();
}

} // namespace platform

namespace platform {

namespace {

// Marks the handling of one event of the user; changes of the text meanwhile are edits.
template<typename Fn> void asUser(int &depth, Fn handle)
{
    // A count and not a flag, so that an event handled inside another goes from 1 to 2 and back to
    // 1, and the outer one still counts as the user's.
    ++depth;
    handle();
    --depth;
}

} // namespace

void TextView::keyPressEvent(QKeyEvent *event)
{
    asUser(m_userEdit, [&] { QPlainTextEdit::keyPressEvent(event); });
}

void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    asUser(m_userEdit, [&] { QPlainTextEdit::inputMethodEvent(event); });
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    asUser(m_userEdit, [&] { QPlainTextEdit::contextMenuEvent(event); });
}

void TextView::dropEvent(QDropEvent *event)
{
    asUser(m_userEdit, [&] { QPlainTextEdit::dropEvent(event); });
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    // The focus policy keeps Qt from giving focus on a click, so it is taken by hand here.
    // Read-only text never takes it.
    if (!isReadOnly() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void TextView::setPasteLimit(int limit, std::function<void(const QString &)> overLong)
{
    m_pasteLimit = limit;
    m_overLong = std::move(overLong);
}

void TextView::insertFromMimeData(const QMimeData *source)
{
    // Without a limit, a callback or any text in the data, the check is skipped and the editor
    // inserts as usual.
    if (m_pasteLimit > 0 && m_overLong && source && source->hasText()) {
        const QTextCursor cursor = textCursor();
        const QString current = toPlainText();
        const QString inserted = source->text();
        // The selection is about to be replaced, so it does not count: 100 units with 20 selected
        // and 30 pasted make 110, which a limit of 110 lets in and 109 does not.
        const qsizetype kept = current.size() - (cursor.selectionEnd() - cursor.selectionStart());
        if (kept + inserted.size() > m_pasteLimit) {
            // The callback gets the whole text as it would have been, with the selection replaced;
            // the document itself is left as it was.
            m_overLong(current.left(cursor.selectionStart()) + inserted
                       + current.mid(cursor.selectionEnd()));
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TextView::setTintColor(const QColor &color)
{
    m_tint = color;
    // The editor draws its cursor in the text colour; with a tint the view draws it instead.
    setCursorWidth(color.isValid() ? 0 : 1);
    viewport()->update();
}

void TextView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    // Whether the editor's base colour is transparent depends on the radius, so the same colour is
    // applied again, after the new radius is stored.
    setBackgroundColor(m_background);
    updateMask();
}

QPainterPath TextView::roundedShape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    return path;
}

void TextView::paintEvent(QPaintEvent *event)
{
    if (m_cornerRadius > 0 && m_background.alpha() > 0) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // The shape is in the view's coordinates but the painter works in the viewport's, so it is
        // shifted back by the viewport's place in the view.
        painter.fillPath(roundedShape().translated(-viewport()->pos()), m_background);
    }
    QPlainTextEdit::paintEvent(event);
    if (!m_tint.isValid() || isReadOnly() || !hasFocus())
        return;
    QPainter painter(viewport());
    // Drawn after the text so that it lies on top. The editor's cursor has width 0 under a tint,
    // so only its place and height are used, with a fixed width of 2.
    const QRect cursor = cursorRect();
    painter.fillRect(QRect(cursor.x(), cursor.y(), 2, cursor.height()), m_tint);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The mask is cut for one size, and a stale one would clip a grown view to its old outline.
    updateMask();
}

void TextView::updateMask()
{
    // Going back to square corners must drop the earlier mask, or the view would stay rounded.
    if (m_cornerRadius <= 0) {
        clearMask();
        return;
    }
    setMask(RoundClip::coverage(roundedShape()));
}

} // namespace platform
