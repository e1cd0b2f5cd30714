#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

class SpacedTextLabel;
class V3CourseDelegate;

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

// A question row of the course page: head picture, name, the question with spaced lines and
// its age. Until a question is given it shows a sample (the static comment page's rows).
class V3CourseTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3CourseTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // Fills the row and sets its frame: 320 design points wide, heightForDic() high.
    void setDic(const QVariantMap &dic);

    static float heightForString(const QString &text, float fontSize, float width);
    // The row height setDic() gives `dic`, without building a row: C + 50 design points.
    static qreal heightForDic(const QVariantMap &dic);

    V3CourseDelegate *delegate() const { return m_delegate; }
    void setDelegate(V3CourseDelegate *delegate) { m_delegate = delegate; }

    platform::ImageView *headImg = nullptr;
    platform::Label *nameLab = nullptr;
    SpacedTextLabel *contentLab = nullptr;
    platform::Label *timeLab = nullptr;
    platform::View *line = nullptr;

private:
    void setViews();
    static float contentHeight(const QString &content);

    V3CourseDelegate *m_delegate = nullptr;
};
