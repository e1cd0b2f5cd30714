#include "SharedViewKeeper.h"

#include <QEvent>
#include <QWidget>

void SharedViewKeeper::keep(QWidget *view)
{
    if (view && !view->findChild<SharedViewKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        new SharedViewKeeper(view);
}

SharedViewKeeper::SharedViewKeeper(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
    watchParent();
}

bool SharedViewKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::ParentChange)
        watchParent();
    return QObject::eventFilter(watched, event);
}

void SharedViewKeeper::watchParent()
{
    disconnect(m_parentGone);
    QObject *parent = m_view->parent();
    if (!parent)
        return;
    // A widget announces its destruction before it deletes its children, so the view can
    // still step out of the tree here.
    m_parentGone = connect(parent, &QObject::destroyed, this, [this] {
        m_view->hide();
        m_view->setParent(nullptr);
    });
}
