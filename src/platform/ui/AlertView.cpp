/*
 * Shows a title, a message and buttons over a dimmed window and reports the chosen button by
 * index. The setters store their value and call relayout(), which computes m_box and places the
 * labels and buttons; paintEvent() then draws the dimming, the box and the separators from that
 * geometry. show() sizes the alert to its parent window, and the event filter follows that
 * window's resizes while the alert is up. Closing hides the alert first, then tells the signal,
 * the handler and the delegate in that order, and leaves deletion to the event loop.
 */
#include "AlertView.h"

#include "AlertViewDelegate.h"
#include "Button.h"
#include "Label.h"
#include "View.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {
// An alert keeps this width in any window; a sheet spans the window less 8 on each side.
constexpr int alertWidth = 270;
constexpr int buttonHeight = 44;
constexpr int sheetRow = 57;
} // namespace

// The parent is the view's top-level window, so the alert covers all of it and not just the view.
// Without a view there is no parent, and show() does nothing.
AlertView::AlertView(const QString &title, const QString &message, QWidget *view)
    : QWidget(view ? view->window() : nullptr)
    , m_titleText(title)
    , m_messageText(message)
{
    setObjectName("alertView");
    m_title = new Label(this);
    m_title->setObjectName("alertTitle");
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setNumberOfLines(0);
    m_message = new Label(this);
    m_message->setObjectName("alertMessage");
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setNumberOfLines(0);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    // Qt shows child widgets along with their parent unless they were hidden explicitly, so this
    // keeps the alert down until show().
    QWidget::hide();
}

void AlertView::setStyle(Style style)
{
    m_style = style;
    relayout();
}

void AlertView::setTitle(const QString &title)
{
    m_titleText = title;
    relayout();
}

void AlertView::setMessage(const QString &message)
{
    m_messageText = message;
    relayout();
}

// Buttons are only ever appended, so the index captured by the tap handler stays right for the
// alert's life.
int AlertView::addButton(const QString &title)
{
    auto *button = new Button(this);
    const int index = int(m_buttons.size());
    button->setObjectName(QStringLiteral("alertButton%1").arg(index));
    button->setTitle(title);
    button->setTitleColor(QColor(0, 122, 255));
    button->setTitleFont(ViewHelpers::systemFont(17));
    connect(button, &Button::clicked, this,
            [this, index] { dismissWithClickedButtonIndex(index); });
    m_buttons.append(button);
    relayout();
    return index;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index)->title() : QString();
}

Button *AlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

// May be called before the button exists: relayout() ignores an index outside the list, and
// addButton() lays out again.
void AlertView::setCancelButtonIndex(int index)
{
    m_cancelIndex = index;
    relayout();
}

QList<AlertView *> AlertView::visibleAlerts(const QWidget *view)
{
    QList<AlertView *> alerts;
    if (!view)
        return alerts;
    // Qt moves a raised widget to the end of its parent's children, and show() raises, so this
    // order is the order of showing.
    for (AlertView *alert : view->window()->findChildren<AlertView *>(Qt::FindDirectChildrenOnly)) {
        if (alert->isShowing())
            alerts.append(alert);
    }
    return alerts;
}

void AlertView::show()
{
    if (!parentWidget())
        return;
    m_showing = true;
    // relayout() works from width() and height(), so the window's size has to be taken first.
    setGeometry(parentWidget()->rect());
    relayout();
    QWidget::show();
    raise();
}

void AlertView::dismissWithClickedButtonIndex(int index)
{
    if (!m_showing)
        return;
    // Cleared before anyone is told, so a callback that dismisses the alert again returns at once
    // and nothing is reported twice.
    m_showing = false;
    QWidget::hide();
    Q_EMIT clickedButtonAtIndex(index);
    if (m_handler) {
        // Runs a copy, so the handler may call setHandler() without destroying the function being
        // executed.
        auto handler = m_handler;
        handler(index);
    }
    if (m_delegate)
        m_delegate->alertViewClickedButtonAtIndex(this, index);
    // Deferred because the call usually comes from a child button's clicked signal, and that
    // button must outlive its own signal.
    deleteLater();
}

bool AlertView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches: the event goes on to the window. A hidden alert skips the work,
    // since show() takes the size anyway.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_showing) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void AlertView::mousePressEvent(QMouseEvent *event)
{
    // An accepted press stops here; otherwise Qt would pass it on to the parent window.
    event->accept();
}

void AlertView::relayout()
{
    m_title->setText(m_titleText);
    m_message->setText(m_messageText);
    m_title->setVisible(!m_titleText.isEmpty());
    m_message->setVisible(!m_messageText.isEmpty());
    // Worked example for a 375 x 667 window, a title 16 high, no message and three buttons with
    // cancel at 2: w is 359, header 44, rows 114 and total 223. The box starts at 436 and ends at
    // 594, and the cancel button starts at 602, leaving the gap of 8.
    if (m_style == Style::ActionSheet) {
        const int w = width() - 16;
        m_title->setFont(ViewHelpers::systemFont(13, true));
        m_title->setTextColor(QColor(143, 143, 143));
        m_message->setFont(ViewHelpers::systemFont(13));
        m_message->setTextColor(QColor(143, 143, 143));
        int header = 0;
        const int titleHeight = m_titleText.isEmpty() ? 0 : m_title->sizeThatFits(w - 32).height();
        const int messageHeight
            = m_messageText.isEmpty() ? 0 : m_message->sizeThatFits(w - 32).height();
        // 28 is 14 above and 14 below the text. With no text the header is 0 and the first button
        // starts at the top of the box.
        if (titleHeight || messageHeight)
            header = 28 + titleHeight + messageHeight;
        int rows = 0;
        for (int i = 0; i < m_buttons.size(); ++i)
            rows += i == m_cancelIndex ? 0 : sheetRow;
        const bool hasCancel = m_cancelIndex >= 0 && m_cancelIndex < m_buttons.size();
        const int total = header + rows + (hasCancel ? sheetRow + 8 : 0);
        m_box = QRect(8, height() - total - 8, w, header + rows);
        m_title->setGeometry(m_box.x() + 16, m_box.y() + 14, w - 32, titleHeight);
        m_message->setGeometry(m_box.x() + 16, m_box.y() + 14 + titleHeight, w - 32, messageHeight);
        int y = m_box.y() + header;
        for (int i = 0; i < m_buttons.size(); ++i) {
            Button *button = m_buttons.at(i);
            button->setTitleFont(ViewHelpers::systemFont(20, i == m_cancelIndex));
            if (i == m_cancelIndex) {
                button->setGeometry(8, height() - 8 - sheetRow, w, sheetRow);
                button->setBackgroundColor(Qt::white);
                button->setCornerRadius(13);
                // Skips the step of y, so a cancel button in the middle of the list leaves no hole
                // among the others.
                continue;
            }
            button->setGeometry(m_box.x(), y, w, sheetRow);
            button->setBackgroundColor(Qt::transparent);
            y += sheetRow;
        }
        update();
        return;
    }
    const int inner = alertWidth - 32;
    m_title->setFont(ViewHelpers::systemFont(17, true));
    m_title->setTextColor(Qt::black);
    m_message->setFont(ViewHelpers::systemFont(13));
    m_message->setTextColor(Qt::black);
    const int titleHeight = m_titleText.isEmpty() ? 0 : m_title->sizeThatFits(inner).height();
    const int messageHeight = m_messageText.isEmpty() ? 0 : m_message->sizeThatFits(inner).height();
    // With a title 20 high and a message 32 high this is 20 + 20 + 36 + 20 = 96; the 4 between the
    // two counts only when there is a message.
    const int text = 20 + titleHeight + (messageHeight ? 4 + messageHeight : 0) + 20;
    // Exactly two buttons share one row, at offsets 0 and 135; any other number is stacked.
    const bool sideBySide = m_buttons.size() == 2;
    const int buttons = sideBySide ? buttonHeight : int(m_buttons.size()) * buttonHeight;
    m_box = QRect((width() - alertWidth) / 2, (height() - text - buttons) / 2, alertWidth,
                  text + buttons);
    m_title->setGeometry(m_box.x() + 16, m_box.y() + 20, inner, titleHeight);
    m_message->setGeometry(m_box.x() + 16, m_box.y() + 24 + titleHeight, inner, messageHeight);
    for (int i = 0; i < m_buttons.size(); ++i) {
        Button *button = m_buttons.at(i);
        button->setTitleFont(ViewHelpers::systemFont(17, i == m_cancelIndex));
        if (sideBySide)
            button->setGeometry(m_box.x() + i * alertWidth / 2, m_box.y() + text, alertWidth / 2,
                                buttonHeight);
        else
            button->setGeometry(m_box.x(), m_box.y() + text + i * buttonHeight, alertWidth,
                                buttonHeight);
    }
    update();
}

void AlertView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(248, 248, 248, 245));
    painter.drawRoundedRect(QRectF(m_box), m_style == Style::Alert ? 13 : 13, 13);
    painter.setPen(QPen(QColor(0, 0, 0, 45), 0.5));
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Child widgets paint after their parent, so these lines lie beneath the buttons.
        // QRect::right() is left + width - 1, hence the + 1 below.
        const QRect r = m_buttons.at(i)->geometry();
        if (m_style == Style::ActionSheet && i == m_cancelIndex)
            continue;
        // In a sheet without a header the first button touches the top of the box and gets no line
        // there.
        if (r.top() > m_box.top() + 1 || m_style == Style::Alert)
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right() + 1, r.top()));
        if (m_style == Style::Alert && m_buttons.size() == 2 && i == 1)
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom() + 1));
    }
}

} // namespace platform
