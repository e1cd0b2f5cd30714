#include "Keyboard.h"

#include "PhoneWindow.h"

#include "platform/core/NotificationCenter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

const QString Keyboard::willShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
const QString Keyboard::didShowNotification = QStringLiteral("UIKeyboardDidShowNotification");
const QString Keyboard::willHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
const QString Keyboard::didHideNotification = QStringLiteral("UIKeyboardDidHideNotification");
const QString Keyboard::frameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
const QString Keyboard::animationDurationUserInfoKey
    = QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");

namespace {

bool isTextInput(const QWidget *widget)
{
    if (!widget)
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

// What the keyboard looks like: rows of keys on grey, taking the touches that land on it.
class KeyboardPanel : public QWidget
{
public:
    explicit KeyboardPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName("keyboard");
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(209, 213, 219));
        const int rows = 4;
        const int rowHeight = (height() - 10) / rows;
        for (int r = 0; r < rows; ++r) {
            const int keys = r == 3 ? 3 : 10 - r;
            const int w = (width() - 6) / keys;
            for (int k = 0; k < keys; ++k) {
                const QRectF key(3 + k * w + 3, 5 + r * rowHeight + 5, w - 6, rowHeight - 10);
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::white);
                painter.drawRoundedRect(key, 5, 5);
            }
        }
    }
};

} // namespace

Keyboard &Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

void Keyboard::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, &shared(),
                     [](QWidget *old, QWidget *now) { shared().focusChanged(old, now); });
}

QRect Keyboard::frame() const
{
    if (!m_visible || !m_window)
        return {};
    return QRect(0, m_window->height() - keyboardHeight, m_window->width(), keyboardHeight);
}

void Keyboard::focusChanged(QWidget *, QWidget *now)
{
    if (isTextInput(now)) {
        if (auto *window = PhoneWindow::forWidget(now)) {
            showIn(window);
            return;
        }
    }
    hide();
}

void Keyboard::showIn(PhoneWindow *window)
{
    if (m_visible && m_window == window)
        return;
    if (m_visible)
        hide();
    m_window = window;
    const QRect end(0, window->height() - keyboardHeight, window->width(), keyboardHeight);
    const QVariantMap info {{frameEndUserInfoKey, end},
                            {animationDurationUserInfoKey, animationDuration}};
    NotificationCenter::defaultCenter().postNotification(willShowNotification, {}, info);
    m_visible = true;
    if (!m_panel)
        m_panel = new KeyboardPanel(window);
    m_panel->setGeometry(end);
    m_panel->show();
    m_panel->raise();
    NotificationCenter::defaultCenter().postNotification(didShowNotification, {}, info);
}

void Keyboard::hide()
{
    if (!m_visible)
        return;
    const QRect end
        = m_window ? QRect(0, m_window->height(), m_window->width(), keyboardHeight) : QRect();
    const QVariantMap info {{frameEndUserInfoKey, end},
                            {animationDurationUserInfoKey, animationDuration}};
    NotificationCenter::defaultCenter().postNotification(willHideNotification, {}, info);
    m_visible = false;
    if (m_panel)
        m_panel->hide();
    NotificationCenter::defaultCenter().postNotification(didHideNotification, {}, info);
}

void Keyboard::endEditing(QWidget *view)
{
    if (!view)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == view || view->isAncestorOf(focus)))
        focus->clearFocus();
    if (shared().m_visible && !isTextInput(QApplication::focusWidget()))
        shared().hide();
}

void Keyboard::resignFirstResponder(QWidget *input)
{
    if (!input)
        return;
    input->clearFocus();
    if (shared().m_visible && !isTextInput(QApplication::focusWidget()))
        shared().hide();
}

} // namespace platform
