#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

class SpacedTextLabel;

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform

// A question row of the question lists (the consultation page, the video detail screen):
// the asker's round head picture, the name, the question with spaced lines and its age. The
// row sizes itself in setDic(); a list can ask heightForDic() for the same height without
// building a row.
class V3DVideoTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3DVideoTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // Fills the row from one question and sets its frame: the screen's width, heightForDic().
    void setDic(const QVariantMap &dic);

    // The height of `text` in a text view `width` wide with the system font of `fontSize`.
    static float heightForString(const QString &text, float fontSize, float width);
    // The question's text height with the row's line spacing (R), in points.
    static float textHeight(const QString &content);
    // The row height setDic() gives `dic`: R + 50 design points.
    static qreal heightForDic(const QVariantMap &dic);

    platform::View *line = nullptr;
    platform::ImageView *headImg = nullptr;
    platform::Label *nameLab = nullptr;
    SpacedTextLabel *contentLab = nullptr;
    platform::Label *timeLab = nullptr;

private:
    void setViews();
};
