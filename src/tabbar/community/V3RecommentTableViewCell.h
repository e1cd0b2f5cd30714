#pragma once

#include "CommentRowCell.h"

#include <optional>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A comment on the received page of my comments: head picture, name, the text or the voice
// balloon, the time line, a separator and an arrow.
class V3RecommentTableViewCell : public CommentRowCell
{
    Q_OBJECT
public:
    V3RecommentTableViewCell(Style style, const QString &reuseIdentifier,
                             QWidget *parent = nullptr);

    void setDic(const QVariantMap &dic) override;
    // The frame height setDic() gives `dic`; none when its type makes no row.
    static std::optional<qreal> heightForDic(const QVariantMap &dic);

    platform::Label *userLable = nullptr;
    platform::Label *update = nullptr;
    platform::Label *line = nullptr;
    platform::ImageView *arrow = nullptr;

protected:
    // The sent page's row puts its delete mark where this row has its arrow.
    enum class Mark { Arrow, None };
    V3RecommentTableViewCell(Style style, const QString &reuseIdentifier, Mark mark,
                             QWidget *parent);

private:
    void setViews(Mark mark);
};
