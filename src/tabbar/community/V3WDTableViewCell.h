#pragma once

#include "CommentRowCell.h"

#include <QString>
#include <optional>

namespace platform {
class Button;
}

// A question of the live screen's question list: head picture, the name (in the theme
// colour for a featured host), the text or the voice balloon, the relative time, the like
// button with its count and the reply icon.
class V3WDTableViewCell : public CommentRowCell
{
    Q_OBJECT
public:
    V3WDTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    void setDic(const QVariantMap &dic) override;
    // The frame height setDic() gives `dic`; none when its type makes no row (the frame
    // stays as it was).
    static std::optional<qreal> heightForDic(const QVariantMap &dic);

    // The like button: a signed-in user's like is sent, and each success adds one.
    void goZan();

    platform::Label *username = nullptr;
    platform::Label *updateTime = nullptr;
    platform::Button *zan = nullptr;
    platform::Button *pingBtn = nullptr;
    QString comment_id;

private:
    void setViews();
    void placeFoot(qreal likeTop);
};
