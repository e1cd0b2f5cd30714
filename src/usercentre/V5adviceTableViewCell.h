#pragma once

#include "platform/screenkit/StretchImageView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>
#include <QSize>
#include <QVariantMap>

// A row of the feedback conversation: one of the user's own messages in a bubble on the
// right, beside the user's head picture. The bubble grows with its text.
class V5adviceTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    explicit V5adviceTableViewCell(Style style = Style::Default,
                                   const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    // Fills the row from a message dictionary (`content`) and sets the cell's own height.
    void setDic(const QVariantMap &dic);

    // The size `text` takes in the bubble: the system font of `fontSize`, wrapped within
    // 200 design units.
    static QSize currentSize(const QString &text, qreal fontSize);
    // The height a row with `text` takes, in points.
    static int rowHeight(const QString &text);

    platform::ImageView *miHead() const { return m_miHead; }
    StretchImageView *qipao() const { return m_qipao; }
    platform::Label *content() const { return m_content; }

private:
    void setviews();

    QPointer<platform::ImageView> m_miHead;
    QPointer<StretchImageView> m_qipao;
    QPointer<platform::Label> m_content;
};
