#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

namespace platform {

class Animation;
class Label;
class Timer;

// The progress overlay (the toast's base): covers a view, takes its touches, and shows a
// rounded dark box in the middle with a busy indicator, a custom view or nothing, above a
// main label and a details label. It fades in and out (on the application clock); hidden
// with removeFromSuperViewOnHide it deletes itself.
class ProgressHUD : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, CustomView, Text };

    explicit ProgressHUD(QWidget *view);

    // Creates an overlay over `view` and shows it.
    static ProgressHUD *showHUDAddedTo(QWidget *view, bool animated);
    // Hides the topmost overlay of `view`; false when there is none.
    static bool hideHUDForView(QWidget *view, bool animated);
    // The overlays currently on `view`, bottom first.
    static QList<ProgressHUD *> allHUDsForView(QWidget *view);

    static constexpr int fadeMs = 300;

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setLabelText(const QString &text);
    QString labelText() const;
    void setLabelFont(const QFont &font);
    QFont labelFont() const;
    void setDetailsLabelText(const QString &text);
    QString detailsLabelText() const;
    void setDetailsLabelFont(const QFont &font);
    QFont detailsLabelFont() const;
    // Shown above the labels in custom-view mode; the overlay owns it.
    void setCustomView(QWidget *view);
    QWidget *customView() const { return m_custom; }
    void setDimBackground(bool dim);
    bool dimBackground() const { return m_dim; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }

    void show(bool animated);
    void hide(bool animated);
    // Hides after `delay` seconds.
    void hide(bool animated, double delay);
    bool isShowing() const { return m_showing; }
    // The rounded box, in the overlay's coordinates.
    QRect boxRect() const { return m_box; }

Q_SIGNALS:
    void wasHidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void relayout();
    void setOpacity(qreal opacity);
    void done();

    Mode m_mode = Mode::Indeterminate;
    Label *m_label = nullptr;
    Label *m_details = nullptr;
    QPointer<QWidget> m_custom;
    bool m_dim = false;
    bool m_removeOnHide = false;
    bool m_showing = false;
    qreal m_opacity = 1.0;
    QRect m_box;
    QRect m_indicator;
    QPointer<Animation> m_animation;
    Timer *m_delay = nullptr;
    bool m_delayAnimated = true;
};

} // namespace platform
