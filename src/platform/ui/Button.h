#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMargins>

namespace platform {

// The phone's custom button: an image, a background image, a title and a title colour per
// control state, edge insets for image and title, selected state, background colour and
// rounded corners. clicked() is the phone's touch-up-inside. setEnabled() changes looks and
// touches together; ViewHelpers::setUserInteractionEnabled() only stops touches, which the
// forms use to keep a button's look while it does not respond.
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

    explicit Button(QWidget *parent = nullptr);
    Button(const QRect &frame, QWidget *parent);

    void setImage(const QImage &image, State state = Normal);
    QImage image(State state = Normal) const { return m_images.value(state); }
    void setBackgroundImage(const QImage &image, State state = Normal);
    QImage backgroundImage(State state = Normal) const { return m_backgrounds.value(state); }
    void setTitle(const QString &title, State state = Normal);
    QString title(State state = Normal) const { return m_titles.value(state); }
    void setTitleColor(const QColor &color, State state = Normal);
    QColor titleColor(State state = Normal) const;

    // What the button shows now, after falling back to the normal state's value.
    State currentState() const;
    QImage currentImage() const;
    QImage currentBackgroundImage() const;
    QString currentTitle() const;
    QColor currentTitleColor() const;

    void setTitleFont(const QFont &font);
    QFont titleFont() const { return m_titleFont; }

    // Insets in the phone's order: top, left, bottom, right.
    void setImageEdgeInsets(qreal top, qreal left, qreal bottom, qreal right);
    void setTitleEdgeInsets(qreal top, qreal left, qreal bottom, qreal right);
    void setContentHorizontalAlignment(Qt::Alignment alignment);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setCornerRadius(qreal radius);
    void setBorder(qreal width, const QColor &color);

    // Where image and title land in the current state (for layout and tests).
    QRectF imageRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template<typename T> T lookup(const QHash<int, T> &table) const;
    QSizeF imageSize() const;
    QSizeF titleSize() const;
    QRectF contentRect() const;

    QHash<int, QImage> m_images;
    QHash<int, QImage> m_backgrounds;
    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QFont m_titleFont;
    QMarginsF m_imageInsets;
    QMarginsF m_titleInsets;
    Qt::Alignment m_hAlign = Qt::AlignHCenter;
    bool m_selected = false;
    QColor m_background = Qt::transparent;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
};

} // namespace platform
