/*
 * Follows the application's focus and keeps a drawn key panel at the bottom of a phone window
 * while the focused widget takes text. install() connects the focus signal once; focusChanged()
 * then leads to showIn() or hide(), which post a notification before and after the change. Taps on
 * the panel travel back as key events sent to whichever widget has the focus, so the panel itself
 * must not take it. The visible flag, window and panel live in the one shared() object, so a
 * second window's keyboard replaces the first.
 */
#include "Keyboard.h"

#include "PhoneWindow.h"

#include "platform/core/NotificationCenter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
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

// A read-only editor is turned down by the check for its own type and never reaches the attribute
// test at the end. Null answers false, so callers can pass QApplication::focusWidget() as it is.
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
    if (qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    // A view that takes typed text itself (a password box drawn as cells).
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

Keyboard::Page pageFor(const QWidget *input)
{
    if (!input)
        return Keyboard::Page::Letters;
    // The number pad is tested first, so a field with both ImhDigitsOnly and ImhPreferNumbers gets
    // the pad and not the symbols page.
    const Qt::InputMethodHints hints = input->inputMethodHints();
    if (hints & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly))
        return Keyboard::Page::NumberPad;
    if (hints & (Qt::ImhPreferNumbers | Qt::ImhDialableCharactersOnly))
        return Keyboard::Page::Symbols;
    return Keyboard::Page::Letters;
}

// These titles are both what is drawn and how press() tells the keys apart, so none may equal a
// character that a page types.
const QString shiftKey = QStringLiteral("⇧");
const QString deleteKey = QStringLiteral("⌫");
const QString symbolsKey = QStringLiteral("123");
const QString lettersKey = QStringLiteral("ABC");
const QString spaceKey = QStringLiteral("space");
const QString returnKey = QStringLiteral("return");

struct Key
{
    QString title;
    QRectF rect;
    // Only picks the darker key colour; what a key does follows from its title.
    bool control = false;
};

// What the keyboard looks like: rows of keys on grey, each showing what it types, taking the
// touches that land on it and typing into the field being edited.
class KeyboardPanel : public QWidget
{
public:
    explicit KeyboardPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName("keyboard");
        // If a tap moved the focus to the panel, focusChanged() would see a widget that takes no
        // text and hide the keyboard.
        setFocusPolicy(Qt::NoFocus);
    }

    Keyboard::Page page = Keyboard::Page::Letters;
    bool shifted = false;

    // Lays the keys out afresh from the page, the shift state and the panel's size. Painting, hit
    // testing and keyRect() all go through it, so a key is touched exactly where it is drawn.
    QList<Key> keys() const
    {
        QList<QStringList> rows;
        switch (page) {
        case Keyboard::Page::Letters: {
            const QStringList letters {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                       QStringLiteral("zxcvbnm")};
            for (const QString &row : letters) {
                QStringList keys;
                for (QChar c : row)
                    keys << (shifted ? c.toUpper() : c);
                rows << keys;
            }
            rows[2].prepend(shiftKey);
            rows[2].append(deleteKey);
            rows << QStringList {symbolsKey, spaceKey, returnKey};
            break;
        }
        case Keyboard::Page::Symbols:
            rows << QStringList {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}
                 << QStringList {"-", "/", ":", ";", "(", ")", "$", "&", "@", "\""}
                 << QStringList {".", ",", "?", "!", "'", "#", "%", "+", "=", deleteKey}
                 << QStringList {lettersKey, spaceKey, returnKey};
            break;
        case Keyboard::Page::NumberPad:
            // The empty title holds the place left of the 0, keeping it in the middle column; the
            // loop below advances past it without making a key.
            rows << QStringList {"1", "2", "3"} << QStringList {"4", "5", "6"}
                 << QStringList {"7", "8", "9"} << QStringList {QString(), "0", deleteKey};
            break;
        }
        QList<Key> result;
        // Four points stay free above and below the rows: at a height of 216, four rows get (216 -
        // 8) / 4 = 52 each.
        const qreal rowHeight = (height() - 8.0) / rows.size();
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList &row = rows[r];
            // The bottom row of the typing pages: a narrow switch, a wide space bar, return.
            const bool bottom = page != Keyboard::Page::NumberPad && r == rows.size() - 1;
            QList<qreal> weights;
            for (const QString &title : row)
                weights << (bottom && title == spaceKey ? 5.0 : bottom ? 2.0 : 1.0);
            qreal total = 0;
            for (qreal w : weights)
                total += w;
            // Letter rows are measured as if they had at least ten keys, so the shorter ones keep
            // the top row's key width and are centred. At a width of 324 the unit is 32, and the
            // nine keys of the second row start at 2 + (320 - 288) / 2 = 18.
            const qreal unit = (width() - 4.0)
                / (page == Keyboard::Page::Letters && !bottom ? qMax<qreal>(10, total) : total);
            qreal x = 2 + (width() - 4.0 - unit * total) / 2;
            for (int k = 0; k < row.size(); ++k) {
                const QString &title = row[k];
                const QRectF cell(x, 4 + r * rowHeight, unit * weights[k], rowHeight);
                x += cell.width();
                if (title.isEmpty())
                    continue;
                // The inset leaves gaps between keys, and a touch released in a gap types nothing.
                result.append({title, cell.adjusted(3, 5, -3, -5),
                               title == shiftKey || title == deleteKey || title == symbolsKey
                                   || title == lettersKey || title == returnKey});
            }
        }
        return result;
    }

protected:
    // Accepted so that the press doesn't pass on to the widget behind. The key is chosen on
    // release, by where the finger is then.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        for (const Key &key : keys()) {
            if (key.rect.contains(event->position())) {
                press(key.title);
                return;
            }
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(209, 213, 219));
        QFont font = painter.font();
        for (const Key &key : keys()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(key.control ? QColor(171, 177, 186) : Qt::white);
            painter.drawRoundedRect(key.rect, 5, 5);
            font.setPixelSize(key.title.size() > 1 ? 15 : 22);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(key.rect, Qt::AlignCenter, key.title);
        }
    }

private:
    void press(const QString &title)
    {
        if (title == shiftKey) {
            shifted = !shifted;
            update();
            return;
        }
        if (title == symbolsKey || title == lettersKey) {
            // Returns without clearing shift, so capitals are still on after a trip to the symbols
            // page and back.
            page = title == symbolsKey ? Keyboard::Page::Symbols : Keyboard::Page::Letters;
            update();
            return;
        }
        if (title == deleteKey)
            type(Qt::Key_Backspace, QString());
        else if (title == spaceKey)
            type(Qt::Key_Space, QStringLiteral(" "));
        else if (title == returnKey)
            type(Qt::Key_Return, QStringLiteral("\r"));
        else
            type(Qt::Key_unknown, title);
        // Shift lasts for one key. Space and return use it up like a letter does, while delete
        // leaves it on.
        if (shifted && page == Keyboard::Page::Letters && title != deleteKey) {
            shifted = false;
            update();
        }
    }

    static void type(int key, const QString &text)
    {
        QWidget *input = QApplication::focusWidget();
        if (!isTextInput(input))
            return;
        // Qt's key codes for ASCII characters are those of the upper-case form, so "a" and "A"
        // both go out as 65 (Key_A) and the text alone carries the case.
        if (key == Qt::Key_unknown && text.size() == 1) {
            const QChar c = text.at(0).toUpper();
            if (c.unicode() < 0x80)
                key = c.unicode();
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(input, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // Handling the press may have moved the focus or even destroyed the input. Comparing the
        // pointers doesn't touch the object, and the release is sent only if it still has the
        // focus.
        if (input == QApplication::focusWidget())
            QCoreApplication::sendEvent(input, &release);
    }
};

} // namespace

Keyboard &Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

void Keyboard::observe(QObject *owner, std::function<void(const Notification &)> willShow,
                       std::function<void(const Notification &)> willHide)
{
    auto &center = NotificationCenter::defaultCenter();
    // Removing first makes a repeated call replace the pair of callbacks, where adding alone would
    // have the owner told twice.
    center.removeObserver(owner);
    center.addObserver(owner, willShowNotification, std::move(willShow));
    center.addObserver(owner, willHideNotification, std::move(willHide));
}

void Keyboard::install()
{
    static bool installed = false;
    // Without an application the flag stays false, so a later call can still make the connection.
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

QWidget *Keyboard::panel() const
{
    // The panel is kept after hiding for the next use, so its existence doesn't tell whether the
    // keyboard is up.
    return m_visible ? m_panel.data() : nullptr;
}

Keyboard::Page Keyboard::page() const
{
    // showIn() is the one place that sets m_panel, always to a KeyboardPanel, which is what makes
    // the static casts in this class valid.
    return m_panel ? static_cast<KeyboardPanel *>(m_panel.data())->page : Page::Letters;
}

QRect Keyboard::keyRect(const QString &title) const
{
    if (!m_panel)
        return {};
    for (const Key &key : static_cast<KeyboardPanel *>(m_panel.data())->keys()) {
        if (key.title == title)
            return key.rect.toRect();
    }
    return {};
}

QStringList Keyboard::keyTitles() const
{
    QStringList titles;
    if (m_panel) {
        for (const Key &key : static_cast<KeyboardPanel *>(m_panel.data())->keys())
            titles << key.title;
    }
    return titles;
}

void Keyboard::focusChanged(QWidget *, QWidget *now)
{
    if (isTextInput(now)) {
        // Needed when the focus goes from one field to another in the same window: showIn()
        // returns early there and would leave the previous field's page and shift state.
        if (m_panel) {
            // Each field brings the keyboard it asks for.
            auto *panel = static_cast<KeyboardPanel *>(m_panel.data());
            panel->page = pageFor(now);
            panel->shifted = false;
            panel->update();
        }
        if (auto *window = PhoneWindow::forWidget(now)) {
            showIn(window);
            return;
        }
    }
    // Also reached by a text input that is in no phone window.
    hide();
}

void Keyboard::showIn(PhoneWindow *window)
{
    if (m_visible && m_window == window)
        return;
    // Moving to another window runs the full hide for the old one first, so observers get the hide
    // notifications before those of the new showing.
    if (m_visible)
        hide();
    m_window = window;
    const QRect end(0, window->height() - keyboardHeight, window->width(), keyboardHeight);
    const QVariantMap info {{frameEndUserInfoKey, end},
                            {animationDurationUserInfoKey, animationDuration}};
    // Posted while m_visible is still false, so height() and frame() report a hidden keyboard to
    // observers; the coming frame is in the user information.
    NotificationCenter::defaultCenter().postNotification(willShowNotification, {}, info);
    m_visible = true;
    // The panel is a child of its window, so one made for another window is deleted and built
    // again here.
    if (!m_panel || m_panel->window() != window) {
        delete m_panel.data();
        m_panel = new KeyboardPanel(window);
    }
    // On the first showing focusChanged() had no panel to set up, and a new one starts on the
    // letters.
    static_cast<KeyboardPanel *>(m_panel.data())->page = pageFor(QApplication::focusWidget());
    m_panel->setGeometry(end);
    m_panel->show();
    m_panel->raise();
    NotificationCenter::defaultCenter().postNotification(didShowNotification, {}, info);
}

void Keyboard::hide()
{
    if (!m_visible)
        return;
    // The end frame lies just below the window: its top is 480 in a window 480 high. If the window
    // is already gone, the frame is empty.
    const QRect end
        = m_window ? QRect(0, m_window->height(), m_window->width(), keyboardHeight) : QRect();
    const QVariantMap info {{frameEndUserInfoKey, end},
                            {animationDurationUserInfoKey, animationDuration}};
    NotificationCenter::defaultCenter().postNotification(willHideNotification, {}, info);
    // Cleared between the two notifications, so isVisible() is still true for the first and false
    // for the second.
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
    // The focus change normally hides the keyboard through focusChanged(); this catches one that
    // is still up with no text input focused. It runs even if the focus was never inside the view.
    if (shared().m_visible && !isTextInput(QApplication::focusWidget()))
        shared().hide();
}

namespace {

// Waits for a hidden input to show, then gives it the focus; gone once done or resigned.
class FocusWhenShown : public QObject
{
public:
    // Being a child of the input, the waiter goes away with it; the object name is how
    // cancelFocusWhenShown() finds it.
    explicit FocusWhenShown(QWidget *input)
        : QObject(input)
    {
        setObjectName("focusWhenShown");
        input->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *input = static_cast<QWidget *>(watched);
            // The filter comes off before the focus is given, so a later show doesn't take it
            // again. deleteLater() is used because this object's own function is still running.
            input->removeEventFilter(this);
            deleteLater();
            input->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
};

void cancelFocusWhenShown(QWidget *input)
{
    QObject *found
        = input->findChild<QObject *>(QStringLiteral("focusWhenShown"), Qt::FindDirectChildrenOnly);
    if (auto *pending = dynamic_cast<FocusWhenShown *>(found)) {
        input->removeEventFilter(pending);
        pending->deleteLater();
        // Deletion waits for the event loop, so the waiter is detached now to keep another search
        // in the meantime from finding it.
        pending->setParent(nullptr);
    }
}

} // namespace

void Keyboard::becomeFirstResponder(QWidget *input)
{
    if (!input)
        return;
    // Any earlier waiter is dropped first, so repeated calls on a hidden input leave just one.
    cancelFocusWhenShown(input);
    if (!input->isVisible())
        new FocusWhenShown(input);
    input->setFocus(Qt::OtherFocusReason);
}

void Keyboard::resignFirstResponder(QWidget *input)
{
    if (!input)
        return;
    // An input resigned before it ever showed must lose its waiter too, or it would take the focus
    // on appearing.
    cancelFocusWhenShown(input);
    input->clearFocus();
    if (shared().m_visible && !isTextInput(QApplication::focusWidget()))
        shared().hide();
}

} // namespace platform
