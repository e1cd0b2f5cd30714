#pragma once

#include <QColor>
#include <QImage>
#include <QObject>

namespace platform {

// What a tab shows in the tab bar: a title, a picture and a selected picture (drawn in
// their own colours), a tag, and title colours for the normal and the selected state.
// Colours left unset fall back to TabBarItem::appearance().
class TabBarItem : public QObject
{
    Q_OBJECT
public:
    struct Appearance
    {
        QColor titleColor;
        QColor selectedTitleColor;
    };
    static Appearance &appearance();

    explicit TabBarItem(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QImage selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage &image);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    void setTitleColor(const QColor &color, bool selected);
    // The colour in force, after the shared appearance and the default grey or blue.
    QColor titleColor(bool selected) const;
    QString badgeValue() const { return m_badge; }
    void setBadgeValue(const QString &badge);

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QImage m_image;
    QImage m_selectedImage;
    int m_tag = 0;
    QColor m_titleColor;
    QColor m_selectedTitleColor;
    QString m_badge;
};

} // namespace platform
