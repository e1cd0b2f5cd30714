#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class Label;
} // namespace platform

// A bound payment account in the withdrawal lists: the platform's icon, the masked account
// and an arrow, over a thin rule.
class V2Tixian1TableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V2Tixian1TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setviews();
    void setDic(const QVariantMap &dic);

    platform::Label *Labfabu = nullptr;
};
