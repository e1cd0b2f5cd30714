#pragma once

#include "ContentMode.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

namespace platform {

// The phone's plain view: a widget that paints its own background colour with an optional
// corner radius and border, can clip its children to the rounded shape (masksToBounds),
// fades itself and its children with an alpha, carries a tag, and reports taps.
// Geometry is in points; use setFrame with Screen::w()/Screen::rect() for design lengths.
class View : public QWidget
{
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);
    View(const QRect &frame, QWidget *parent);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    void setBorder(qreal width, const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

    // Children are cut to the rounded bounds (clipsToBounds / masksToBounds).
    void setClipsToBounds(bool clips);
    bool clipsToBounds() const { return m_clips; }

    // A picture drawn over the background (a layer's contents) in a content mode, or a
    // pattern the background is tiled with.
    void setContents(const QImage &image, ContentMode mode = ContentMode::ScaleToFill);
    QImage contents() const { return m_contents; }
    ContentMode contentsMode() const { return m_contentsMode; }
    void setBackgroundPattern(const QImage &image);
    QImage backgroundPattern() const { return m_pattern; }

    // Called on a press and release inside the view without a drag in between.
    void setTapHandler(std::function<void()> handler);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The rounded shape the view fills and clips to.
    QPainterPath shape() const;

private:
    void updateMask();
    void updateOpaque();

    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    bool m_clips = false;
    bool m_pressed = false;
    QImage m_contents;
    ContentMode m_contentsMode = ContentMode::ScaleToFill;
    QImage m_pattern;
    std::function<void()> m_tapHandler;
};

// Helpers for what screens set on any view, the phone's way.
namespace ViewHelpers {

// The view's alpha: 1 opaque, 0 invisible (and, as on the phone, no longer touchable).
void setAlpha(QWidget *view, qreal alpha);
qreal alpha(const QWidget *view);

// userInteractionEnabled: NO lets touches pass to what lies behind, without changing looks.
void setUserInteractionEnabled(QWidget *view, bool enabled);
bool isUserInteractionEnabled(const QWidget *view);

// The phone's integer tag and the depth-first search for it (the view itself first).
void setTag(QWidget *view, int tag);
int tag(const QWidget *view);
QWidget *viewWithTag(QWidget *root, int tag);

// The background colour of any view: the platform's own views paint it themselves, other
// widgets fill their background with it.
void setBackgroundColor(QWidget *view, const QColor &color);

// Removes a view from its parent and deletes it once control returns to the event loop.
void removeFromSuperview(QWidget *view);

// A QFont of the phone's system font at a point size (not scaled by the design rule).
QFont systemFont(qreal size, bool bold = false);

} // namespace ViewHelpers

} // namespace platform
