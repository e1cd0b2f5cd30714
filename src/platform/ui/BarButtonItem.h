#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

// An item of a navigation bar: a screen's own widget (the usual case here), a plain title
// or picture with an action, or a fixed space (a negative width pulls the next item
// towards the edge). The item owns its custom widget.
class BarButtonItem : public QObject
{
    Q_OBJECT
public:
    explicit BarButtonItem(QWidget *customView, QObject *parent = nullptr);
    BarButtonItem(const QString &title, std::function<void()> action, QObject *parent = nullptr);
    BarButtonItem(const QImage &image, std::function<void()> action, QObject *parent = nullptr);
    ~BarButtonItem() override;

    static BarButtonItem *fixedSpace(int width, QObject *parent = nullptr);

    // The widget the bar shows for this item (made on first use for title and picture items).
    QWidget *widget();
    QWidget *customView() const { return m_custom; }
    bool isSpace() const { return m_space; }
    int spaceWidth() const { return m_spaceWidth; }
    QString title() const { return m_title; }
    // A title item's own colour; without one it takes the bar's tint.
    void setTitleColor(const QColor &color) { m_titleColor = color; }
    QColor titleColor() const { return m_titleColor; }
    void trigger();

private:
    BarButtonItem(QObject *parent);

    QPointer<QWidget> m_custom;
    bool m_ownsWidget = true;
    QString m_title;
    QColor m_titleColor;
    QImage m_image;
    std::function<void()> m_action;
    bool m_space = false;
    int m_spaceWidth = 0;
};

} // namespace platform
