#pragma once

#include <QMetaObject>
#include <QObject>

class QWidget;

// A process-wide view (a shared countdown, a shared GIF view) is placed into the view tree
// of whichever screen shows it, but must outlive that screen. The keeper watches the view's
// parent and takes the view out of it just before the parent deletes its children.
class SharedViewKeeper : public QObject
{
    Q_OBJECT
public:
    // Attaches a keeper to `view` for the rest of the view's life.
    static void keep(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SharedViewKeeper(QWidget *view);
    void watchParent();

    QWidget *m_view;
    QMetaObject::Connection m_parentGone;
};
