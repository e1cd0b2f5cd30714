#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

namespace platform {
class Label;
class View;
} // namespace platform

// A row of the wallet's histories: the title, the date under it and the signed amount on
// the right, over a hairline at the bottom.
class V2DhistoryTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V2DhistoryTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // An income or spending row.
    void setDic(const QVariantMap &dic);
    // A withdrawal row.
    void setDic2(const QVariantMap &dic);

    platform::Label *content = nullptr;
    platform::Label *riqi = nullptr;
    platform::Label *jia = nullptr;

protected:
    void layoutSubviews() override;

private:
    platform::View *m_line = nullptr;
};
