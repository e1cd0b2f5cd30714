/*
 * Covers a view with a dimmed layer and a panel of buttons along its bottom edge. The constructor
 * builds everything hidden; showInView() fits the sheet to the view, and an event filter on that
 * view fits it again after each resize. A button click or a press outside the panel ends the sheet
 * once: close() marks it closed, hides it and schedules its deletion, and then the matching
 * handler runs. A closed sheet cannot be shown again.
 */
#include "ActionSheet.h"

#include "Button.h"
#include "Label.h"
#include "View.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

namespace {
constexpr int cancelGap = 6;
constexpr int titleHeight = 44;
const QColor dimColor(0, 0, 0, 100);
const QColor lineColor(0xd9, 0xd9, 0xde);
const QColor textColor(0x33, 0x33, 0x33);
} // namespace

ActionSheet::ActionSheet(const QString &title, const QString &cancelButtonTitle,
                         const QStringList &otherButtonTitles, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName("actionSheet");
    m_panel = new View(this);
    // This colour shows through the one-pixel gaps between the white rows and so draws the divider
    // lines.
    static_cast<View *>(m_panel)->setBackgroundColor(lineColor);
    m_panel->setObjectName("actionSheetPanel");
    if (!title.isEmpty()) {
        m_titleLabel = new Label(m_panel);
        m_titleLabel->setObjectName("actionSheetTitle");
        m_titleLabel->setText(title);
        m_titleLabel->setFontSize(13);
        m_titleLabel->setTextColor(QColor(0x8f, 0x8e, 0x94));
        m_titleLabel->setAlignment(Qt::AlignCenter);
        m_titleLabel->setBackgroundColor(Qt::white);
    }
    QStringList titles = otherButtonTitles;
    if (!cancelButtonTitle.isEmpty()) {
        // The cancel button comes last: with two other titles its index is 2. The layout takes a
        // negative index to mean there is no cancel button.
        m_cancelIndex = int(titles.size());
        titles << cancelButtonTitle;
    }
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new Button(m_panel);
        button->setObjectName(QStringLiteral("actionSheetButton%1").arg(i));
        button->setTitle(titles.at(i));
        button->setTitleColor(textColor);
        button->setTitleFont(ViewHelpers::systemFont(18));
        button->setBackgroundColor(Qt::white);
        // The cancel button is connected here too, so clicking it reports its index to the clicked
        // handler; the cancel handler runs only through cancel().
        connect(button, &Button::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
        m_buttons << button;
    }
    hide();
}

void ActionSheet::setClickedHandler(std::function<void(int)> handler)
{
    m_clicked = std::move(handler);
}

void ActionSheet::setCancelHandler(std::function<void()> handler)
{
    m_cancel = std::move(handler);
}

void ActionSheet::showInView(QWidget *view)
{
    if (!view || m_closed)
        return;
    if (parentWidget() != view)
        setParent(view);
    // The view's resizes reach the sheet only through this filter. Installing it again on the same
    // view does not double it.
    view->installEventFilter(this);
    setGeometry(view->rect());
    relayout();
    show();
    raise();
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    Button *button = buttonAtIndex(index);
    return button ? button->title() : QString();
}

Button *ActionSheet::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void ActionSheet::dismissWithClickedButtonIndex(int index)
{
    if (m_closed)
        return;
    close();
    // The handler may start a presentation; the sheet is already gone from sight by then.
    if (m_clicked)
        m_clicked(index);
}

void ActionSheet::cancel()
{
    if (m_closed)
        return;
    close();
    if (m_cancel)
        m_cancel();
}

void ActionSheet::close()
{
    // Deletion comes later, so this flag is what makes a second click or press before then do
    // nothing.
    m_closed = true;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Deferred because close() can run inside a button's own click signal, and the callers still
    // use their handler members after it returns.
    deleteLater();
}

void ActionSheet::relayout()
{
    const int w = width();
    int h = 0;
    if (m_titleLabel)
        h += titleHeight + 1;
    const int others = m_cancelIndex < 0 ? int(m_buttons.size()) : m_cancelIndex;
    h += others * (rowHeight + 1);
    if (m_cancelIndex >= 0)
        h += cancelGap + rowHeight;
    // Anchored to the bottom edge, so the panel grows upwards with the number of rows.
    m_panel->setGeometry(0, height() - h, w, h);
    int y = 0;
    if (m_titleLabel) {
        m_titleLabel->setGeometry(0, y, w, titleHeight);
        y += titleHeight + 1;
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        // The step after the previous row already left one pixel, so adding 5 makes the visible
        // gap the full 6.
        if (i == m_cancelIndex)
            y += cancelGap - 1;
        m_buttons.at(i)->setGeometry(0, y, w, rowHeight);
        y += rowHeight + 1;
    }
}

void ActionSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), dimColor);
}

void ActionSheet::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that the press does not travel on to the view underneath.
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        cancel();
}

bool ActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    // The resize is only observed; passing it on lets the view handle it as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
