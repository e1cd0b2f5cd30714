#pragma once

#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

class SpacedTextLabel;

namespace platform {
class ImageView;
class Label;
} // namespace platform

// The live show's host card: head picture, name, label line and the brief in spaced lines.
// It shows sample content until it is filled with details whose `video` is a text.
class V3playerTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    V3playerTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // Whether `details` fill the card: only when their `video` is a text of one character or
    // more (a number or a missing video leaves the sample card).
    static bool fills(const QVariantMap &details);
    // The card's frame height for `details`, worked out without making a card; the height of
    // an unfilled card when they do not fill it.
    static qreal heightForDic(const QVariantMap &details);
    // The brief's spaced height in points.
    static qreal contentHeight(const QString &brief);
    // The height a text view `width` wide needs for `text` in the system font of `fontSize`.
    static qreal heightForString(const QString &text, qreal fontSize, qreal width);
    // Height of the card before it is filled (a plain row's).
    static constexpr qreal defaultHeight = 44;

    void setViews();
    void setDic(const QVariantMap &details);

    platform::ImageView *headImg = nullptr;
    platform::Label *NameLab = nullptr;
    platform::Label *BiaoLab = nullptr;
    SpacedTextLabel *content = nullptr;

    // The sample host name shown until the card is filled.
    static QString sampleName();
    static QString sampleLabel();
};
