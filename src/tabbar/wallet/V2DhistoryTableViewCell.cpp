/*
 * Shows one history record as three labels over a thin separator. The two setters take the same
 * kind of map but have WoolHistoryText read it differently, as income or as a withdrawal, and both
 * end in showHistoryRow(). The labels are placed once in the constructor, while the separator
 * depends on the row's height and is placed at each layout.
 */
#include "V2DhistoryTableViewCell.h"

#include "tabbar/wallet/core/WoolHistoryText.h"

#include "common/Extension.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

namespace {

// The rectangle is in design units and is scaled by Screen::rect; the font size is passed on as
// given.
platform::Label *historyRowLabel(QWidget *parent, const QRectF &design, qreal size,
                                 const char *colour, const char *name)
{
    auto *label = new platform::Label(
        Screen::rect(design.x(), design.y(), design.width(), design.height()), parent);
    label->setObjectName(QLatin1String(name));
    label->setFontSize(size);
    label->setTextColor(Extension::colorWithHexString(QLatin1String(colour)));
    return label;
}

// All three labels are written each time, so a reused cell keeps no text from its former row.
void showHistoryRow(V2DhistoryTableViewCell *cell, const WoolHistoryText::Row &row)
{
    cell->content->setText(row.content);
    cell->riqi->setText(row.riqi);
    cell->jia->setText(row.jia);
}

} // namespace

V2DhistoryTableViewCell::V2DhistoryTableViewCell(Style style, const QString &reuseIdentifier,
                                                 QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    content = historyRowLabel(contentView(), {10, 15, 250, 15}, 16, "#666666", "content");
    riqi = historyRowLabel(contentView(), {10, 37, 280, 15}, 14, "#999999", "riqi");
    m_line = new platform::View(contentView());
    m_line->setObjectName("line");
    m_line->setBackgroundColor(Extension::colorWithHexString(QStringLiteral("#eaeaea")));
    // Right-aligned to end at 200 + 105 = 305 units. It is created after content, so it lies on
    // top where the two share the range from 200 to 260.
    jia = historyRowLabel(contentView(), {200, 20, 105, 23}, 16, "#666666", "jia");
    jia->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void V2DhistoryTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    // Half a design unit at the row's foot; a widget does not paint outside itself, so the
    // line sits inside the row's last pixel row rather than half below it.
    const int thickness = qMax(1, qRound(Screen::w(0.5)));
    m_line->setGeometry(0, height() - thickness, qRound(Screen::w(320)), thickness);
}

void V2DhistoryTableViewCell::setDic(const QVariantMap &dic)
{
    showHistoryRow(this, WoolHistoryText::income(dic));
}

void V2DhistoryTableViewCell::setDic2(const QVariantMap &dic)
{
    showHistoryRow(this, WoolHistoryText::withdrawal(dic));
}
