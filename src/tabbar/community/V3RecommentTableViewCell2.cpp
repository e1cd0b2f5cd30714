/*
 * Adds a delete mark to the comment row without its arrow; the mark is display state only, flipped
 * by deleteItem() and hidden by clean().
 */
#include "V3RecommentTableViewCell2.h"

#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

V3RecommentTableViewCell2::V3RecommentTableViewCell2(Style style, const QString &reuseIdentifier,
                                                     QWidget *parent)
    : V3RecommentTableViewCell(style, reuseIdentifier, Mark::None, parent)
{
    jian = new platform::ImageView(platform::imageNamed(QStringLiteral("V3dele.png")), this);
    jian->setObjectName("jian");
    jian->setGeometry(platform::Screen::rect(280, 29, 26, 26));
    jian->hide();
}

void V3RecommentTableViewCell2::deleteItem()
{
    // isHidden() reads the mark's own flag, so the flip also works while the cell is not yet on
    // screen, when isVisible() would be false.
    jian->setHidden(!jian->isHidden());
}

void V3RecommentTableViewCell2::clean()
{
    jian->hide();
    V3RecommentTableViewCell::clean();
}
