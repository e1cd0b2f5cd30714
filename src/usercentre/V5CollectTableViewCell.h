#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>
#include <QVariantMap>

// A row of the collection list: the host's head picture and nickname, the collection time,
// the cover and the title on a white card.
class V5CollectTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    explicit V5CollectTableViewCell(Style style = Style::Default,
                                    const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    // Fills the row from a collected video's dictionary.
    void setDic(const QVariantMap &dic);

    // The row's height in design units.
    static constexpr int designHeight = 130;

    platform::ImageView *headImg() const { return m_headImg; }
    platform::Label *userName() const { return m_userName; }
    platform::Label *updateTime() const { return m_updateTime; }
    platform::ImageView *imgView() const { return m_imgView; }
    platform::Label *content() const { return m_content; }

private:
    void setViews();

    QPointer<platform::ImageView> m_headImg;
    QPointer<platform::Label> m_userName;
    QPointer<platform::Label> m_updateTime;
    QPointer<platform::ImageView> m_imgView;
    QPointer<platform::Label> m_content;
};
