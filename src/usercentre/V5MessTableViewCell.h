#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

class SpacedTextLabel;

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One row of the message list: the application's picture, an unread dot, the message's
// title over as many lines as it needs, and its time text.
class V5MessTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr const char *identifier = "mesCell";

    explicit V5MessTableViewCell(const QString &reuseIdentifier = identifier,
                                 QWidget *parent = nullptr);

    // Fills the row from a message dictionary and sets the cell's height to fit it.
    void setDic(const QVariantMap &dic);
    // The row height a message needs, without making a cell.
    static qreal heightForDic(const QVariantMap &dic);
    // The height of `text` in a text view of `width` points in the system font of `fontSize`.
    static qreal heightForString(const QString &text, qreal fontSize, qreal width);

    platform::ImageView *headImg() const { return m_headImg; }
    platform::Label *circle() const { return m_circle; }
    SpacedTextLabel *content() const { return m_content; }
    platform::Label *updateTime() const { return m_updateTime; }
    platform::Label *line() const { return m_line; }

private:
    void setviews();
    static qreal titleHeight(const QString &title);

    platform::ImageView *m_headImg = nullptr;
    platform::Label *m_circle = nullptr;
    SpacedTextLabel *m_content = nullptr;
    platform::Label *m_updateTime = nullptr;
    platform::Label *m_line = nullptr;
};
