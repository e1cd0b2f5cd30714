#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace platform {

class TabBarItem;

// The 49-point bar of a TabBarController: one button per tab, laid side by side, the
// selected one drawn with its selected picture and title colour.
class TabBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 49;
    enum class Style { Default, Black };

    explicit TabBar(QWidget *parent = nullptr);

    void setItems(const QList<TabBarItem *> &items);
    QList<TabBarItem *> items() const;
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }

    void setBackgroundColor(const QColor &color);
    void setBarTintColor(const QColor &color);
    void setBarStyle(Style style);
    QColor effectiveBackground() const;

    // The rectangle of a tab's button (tests click it).
    QRect itemRect(int index) const;

Q_SIGNALS:
    void itemTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    QColor m_background;
    QColor m_barTint;
    Style m_style = Style::Default;
};

} // namespace platform
