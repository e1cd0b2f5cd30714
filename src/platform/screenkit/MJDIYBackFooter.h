#pragma once

#include "platform/ui/RefreshBackFooter.h"

#include "platform/ui/ImageView.h"

#include <QPointer>

// The application's pull-up refresh footer: 50 points high and showing nothing of its own;
// each time it starts refreshing it posts the notification "FOOTER".
class MJDIYBackFooter : public platform::RefreshBackFooter
{
    Q_OBJECT
public:
    explicit MJDIYBackFooter(std::function<void()> refreshingAction = {});

    void setState(State state) override;
    platform::ImageView *logo() const { return m_logo; }

protected:
    void prepare() override;
    void placeSubviews() override;

private:
    QPointer<platform::ImageView> m_logo;
};
