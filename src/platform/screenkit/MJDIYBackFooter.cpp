/*
 * Adapts a pull-up refresh footer by setting its height, adding an empty picture view and
 * announcing each change into refreshing.
 */
#include "MJDIYBackFooter.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/ImageView.h"

MJDIYBackFooter::MJDIYBackFooter(std::function<void()> refreshingAction)
    : platform::RefreshBackFooter(std::move(refreshingAction))
{
    setObjectName("MJDIYBackFooter");
}

void MJDIYBackFooter::prepare()
{
    platform::RefreshBackFooter::prepare();
    resize(width(), 50);
    m_logo = new platform::ImageView(this);
    m_logo->setObjectName("logo");
    m_logo->show();
}

void MJDIYBackFooter::placeSubviews()
{
    platform::RefreshBackFooter::placeSubviews();
    if (!m_logo)
        return;
    const QSize size = m_logo->size();
    // The two halves cancel, so y equals height() and the logo starts at the footer's bottom edge.
    m_logo->move(width() / 2 - size.width() / 2, height() + size.height() / 2 - size.height() / 2);
}

void MJDIYBackFooter::setState(State state)
{
    // Tested before the base call, so a repeated Refreshing posts no second notification.
    if (state == this->state())
        return;
    platform::RefreshBackFooter::setState(state);
    if (state == Refreshing)
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("FOOTER"));
}
