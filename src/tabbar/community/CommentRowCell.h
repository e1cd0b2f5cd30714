#pragma once

#include "feed/voice/TaviPlayViewControllerDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <QRectF>
#include <QVariantMap>
#include <optional>

class SpacedTextLabel;
class StretchImageView;

namespace platform {
class ImageView;
class Label;
} // namespace platform

// What the comment, answer, guest-reply and my-comment rows have in common: one comment
// object of the server shown as a text row whose height follows its text, or as a voice row
// whose balloon plays the clip through the shared voice-clip player. Each row class lays
// its own parts out; the height a row gives itself is worked out by a static routine of its
// class from the comment object alone, so a list answers heights without making a row.
class CommentRowCell
    : public platform::TableViewCell
    , public TaviPlayViewControllerDelegate
{
    Q_OBJECT
public:
    enum class Kind { Text, Voice };
    // `type` 1 makes a text row, 2 a voice row; anything else no row at all.
    static std::optional<Kind> kindOf(const QVariantMap &dic);
    // The measuring step of the text height: a text view `width` wide in the system font.
    static float heightForString(const QString &text, float fontSize, float width);
    // The height R of a comment text shown 250 design points wide with 5 of line spacing
    // for every 17 measured past the first line; in points, below the measured height for a
    // text measured under one line.
    static float textHeight(const QString &text);

    // Fills the row from one comment object and gives its frame the row's height; a type
    // that makes no row fills what every row shows and leaves the frame as it was.
    virtual void setDic(const QVariantMap &dic) = 0;
    // The height setDic() last gave the row's frame (before rounding to whole points).
    qreal frameHeight() const { return m_frameHeight; }

    // The balloon was tapped: the shared player's row toggle.
    void playreCom();
    void audioPlayerDidFinish(platform::AudioPlayer *player) override;
    // "StopImg" was posted: the still speaker icon shows again.
    void stopGif();
    // Back to the still icon, with neither text nor balloon showing.
    virtual void clean();

    platform::ImageView *headView = nullptr;
    SpacedTextLabel *content = nullptr;
    StretchImageView *soundImg = nullptr;
    platform::ImageView *bofang = nullptr;
    platform::Label *timeLab = nullptr;
    platform::Label *circle = nullptr;
    QString soundUrl;

protected:
    CommentRowCell(Style style, const QString &reuseIdentifier, QWidget *parent);

    // The parts every row has, in the order the rows build them; frames in design points.
    void buildHead(const QRectF &frame);
    void buildContent();
    void buildBalloon(const QString &iconName, qreal secondsFontSize);
    void buildDot();

    // The head picture from `headportrait`, "vy_defaultx" until it arrives.
    void loadHead(const QVariantMap &dic);
    // A text row: the text over its frame (in points), the voice parts hidden.
    void showText(const QString &text, const QRectF &frame);
    // A voice row: the balloon, seconds and dot at their frames (in points), the text hidden.
    void showVoice(const QVariantMap &dic, const QRectF &balloon, const QRectF &seconds,
                   const QRectF &dot);
    // The row's own frame: the screen's width and `height` points.
    void setFrameHeight(qreal height);

private:
    qreal m_frameHeight = 0;
};
