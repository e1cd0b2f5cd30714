#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class BarButtonItem;

// What a screen shows in the navigation bar while it is in front: a title or its own title
// view, left and right items, and whether the back button is hidden. Owned by its screen;
// it owns the items and the title view.
class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QWidget *titleView() const { return m_titleView; }
    void setTitleView(QWidget *view);

    BarButtonItem *leftBarButtonItem() const;
    void setLeftBarButtonItem(BarButtonItem *item);
    QList<BarButtonItem *> leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(const QList<BarButtonItem *> &items);

    BarButtonItem *rightBarButtonItem() const;
    void setRightBarButtonItem(BarButtonItem *item);
    QList<BarButtonItem *> rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(const QList<BarButtonItem *> &items);

    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides);

Q_SIGNALS:
    void changed();

private:
    void adopt(const QList<BarButtonItem *> &items);
    void drop(QList<BarButtonItem *> &items, const QList<BarButtonItem *> &keep);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<BarButtonItem *> m_left;
    QList<BarButtonItem *> m_right;
    bool m_hidesBack = false;
};

} // namespace platform
