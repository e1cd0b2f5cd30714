#pragma once

#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <functional>

class CAlertViewDelegate;
class ViewTransformEffect;

namespace platform {
class Animation;
}

// Shows any view of its owner as a modal alert: centred over a dimmed layer above the whole
// window (status bar included), coming in with a bounce. Alerts stack: a second alert hides
// the first, and dismissing it brings the first back with a fresh bounce; the dimmed layer
// goes with the last alert.
//
// Ownership: while shown, an alert lives on the dimmed layer; once dismissed it returns,
// hidden, to the widget that was its parent when it was shown (or to no parent, when the
// caller owns it). An alert whose owner is destroyed while it is shown goes with it. The
// alert owns its content view and its background view.
//
// show() is the alert's own show: it also runs when the alert is shown through a QWidget pointer.
class QDVCAlertView : public QWidget
{
    Q_OBJECT
public:
    // Lengths of the mask's fade-in, of the dismissal's fade-out and of the bounce steps.
    static constexpr int maskFadeMs = 200;
    static constexpr int dismissFadeMs = 300;
    static constexpr int bounce0Ms = 200;
    static constexpr int bounce1Ms = 150;
    static constexpr int bounce2Ms = 150;

    explicit QDVCAlertView(QWidget *view = nullptr, QWidget *parent = nullptr);
    ~QDVCAlertView() override;

    // What the alert shows; a 200 x 200 blue view when none was given.
    QWidget *contentView();
    // Stores the view only; it does not put it into the alert.
    void setContentView(QWidget *view);

    // Put on the dimmed layer beneath the alert while the alert is shown.
    QWidget *backGroundView() const { return m_backGroundView; }
    void setBackGroundView(QWidget *view);

    // On a parent and not hidden.
    bool visible() const;

    CAlertViewDelegate *delegate() const;
    void setDelegate(CAlertViewDelegate *delegate);

    // The dimmed layer's colour, when it is up.
    void setBgColor(const QColor &color);

    // The size of the content view, whatever size is offered.
    QSize sizeThatFits(const QSize &size = QSize()) const;

    void show();
    void dismissAlertViewWithAnimated(bool animated);

    // The touch catcher's action.
    void test();

    bool beShow() const { return m_beShow; }
    bool bePresented() const { return m_bePresented; }
    int orientation() const { return m_orientation; }
    QTransform transform() const;
    qreal alpha() const;

    // The turn that an alert shown under a status bar of `orientation` takes (the phone's
    // numbers: 2 upside down, 3 and 4 the two landscapes).
    static QTransform transformForOrientation(int orientation);

    void setVisible(bool visible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _sizeToFitOrientation(bool transform);
    QTransform _transformForOrientation() const;
    static void _presentMaskWindow();
    static void _dismissMaskWindow();
    static QDVCAlertView *_getStackTopAlertView();
    static void _addAlertViewOnMaskWindow(QDVCAlertView *alert);
    static void _removeAlertViewFormMaskWindow(QDVCAlertView *alert);
    static void _pushAlertViewInStack(QDVCAlertView *alert);
    static void _popAlertViewFromStack(QDVCAlertView *alert);
    void _bounce0Animation();
    void _bounce1AnimationDidStop();
    void _bounce2AnimationDidStop();
    void _bounceDidStop();
    void _dismissAlertView();

    void animate(int ms, std::function<void(qreal)> step, std::function<void()> done);
    void scaleTo(qreal from, qreal to, int ms, void (QDVCAlertView::*next)());
    void setTransform(const QTransform &transform);
    void setAlpha(qreal alpha);
    void adoptOwner();
    void placeBackGroundView();
    void detach();
    static void revealTop();
    static void putAway(QWidget *view);

    bool m_beShow = false;
    int m_orientation = 1;
    bool m_bePresented = false;
    bool m_dismissing = false;
    bool m_showing = false;
    QPointer<QWidget> m_contentView;
    QPointer<QWidget> m_backGroundView;
    CAlertViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_catcher;
    QPointer<platform::Animation> m_animation;
    ViewTransformEffect *m_effect = nullptr;
};
