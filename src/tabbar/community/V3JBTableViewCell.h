#pragma once

#include "CommentRowCell.h"

#include <optional>

// A guest reply of the live screen: the head picture and the text or the voice balloon on a
// light grey row, without name, time or like.
class V3JBTableViewCell : public CommentRowCell
{
    Q_OBJECT
public:
    V3JBTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setDic(const QVariantMap &dic) override;
    // The frame height setDic() gives `dic`; none when its type makes no row.
    static std::optional<qreal> heightForDic(const QVariantMap &dic);

private:
    void setViews();
};
