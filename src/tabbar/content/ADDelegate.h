#pragma once

#include <QVariantMap>

// Told which item's page of a carousel was tapped; not owned by the carousel.
class ADDelegate
{
public:
    virtual ~ADDelegate() = default;
    virtual void goBeat(const QVariantMap &item) = 0;
};
