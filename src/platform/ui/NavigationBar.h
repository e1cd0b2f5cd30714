#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace platform {

class Button;
class NavigationItem;

// The navigation bar of a NavigationController: 44 points of items below the 20-point
// status-bar band, which it paints in its own colour. It shows the front screen's
// NavigationItem: the title view (or title) centred, left items (or a back button), right
// items. Colours left unset fall back to NavigationBar::appearance(), the setting shared by
// every bar.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    struct TitleTextAttributes
    {
        QColor color;
        QFont font;
    };

    // The shared look of every bar (the phone's appearance proxy).
    struct Appearance
    {
        QColor barTintColor;
        QColor tintColor;
        std::optional<TitleTextAttributes> titleTextAttributes;
        QImage backgroundImage;
    };
    static Appearance &appearance();

    static constexpr int barHeight = 44;
    static constexpr int statusBarHeight = 20;

    explicit NavigationBar(QWidget *parent = nullptr);

    // The bar's background colour.
    void setBarTintColor(const QColor &color);
    QColor barTintColor() const;
    // The colour of the back button and of plain title items.
    void setTintColor(const QColor &color);
    QColor tintColor() const;
    void setTitleTextAttributes(const TitleTextAttributes &attributes);
    TitleTextAttributes titleTextAttributes() const;
    // Stretched over the whole bar; wins over the bar tint colour.
    void setBackgroundImage(const QImage &image);
    QImage backgroundImage() const;

    // The item shown, and whether a back button may appear (a screen below the front one).
    void setItem(NavigationItem *item, bool canGoBack);
    NavigationItem *item() const;
    Button *backButton() const { return m_back; }

    // The colour painted behind the items, after every fallback.
    QColor effectiveBackground() const;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void updateBackButton();
    void fitBackButton();
    void tintItems();

    QColor m_barTint;
    QColor m_tint;
    std::optional<TitleTextAttributes> m_titleAttributes;
    QImage m_background;
    QPointer<NavigationItem> m_item;
    bool m_canGoBack = false;
    Button *m_back = nullptr;
    QWidget *m_plainTitle = nullptr;
    QList<QPointer<QWidget>> m_shown;
};

} // namespace platform
