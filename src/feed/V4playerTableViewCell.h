#pragma once

#include "feed/voice/TaviPlayViewControllerDelegate.h"
#include "platform/ui/TableViewCell.h"

#include <QVariantMap>

class SpacedTextLabel;

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One comment under a video: the commenter's round head picture, the name, and the text
// on a translucent dark panel, white over the playing video. The row sizes itself in
// setDic(); the comment list takes its height from the cell's frame after that call.
//
// The views of a voice clip (sound button, idle speaker icon, seconds label, red dot) and
// their tap handler are built too, but the video page's rows carry no clip address, so
// setDic() keeps them hidden and every comment shows as text.
class V4playerTableViewCell
    : public platform::TableViewCell
    , public TaviPlayViewControllerDelegate
{
    Q_OBJECT
public:
    V4playerTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    ~V4playerTableViewCell() override;

    // Lays the row out for one comment of the comment list and fills it.
    void setDic(const QVariantMap &dic);

    // The height of `text` in a text view `width` points wide, in the system font of
    // `fontSize`, unbounded in height (the text view's insets included).
    static float heightForString(const QString &text, float fontSize, float width);
    // The layout scale: the screen height over 320 on a screen wider than 500 points, else 1.
    static double stretch();
    // Height of the comment text with its line spacing, for a text measured `measured` high.
    static float textHeight(float measured, double s);
    // The row height setDic() gives the comment `dic` (the cell's own frame height).
    static qreal heightForDic(const QVariantMap &dic);

    // The voice clip's sound button was tapped: the voice-clip player's row toggle.
    void playreCom();
    void audioPlayerDidFinish(platform::AudioPlayer *player) override;
    void stopGif();
    void clean();

    platform::ImageView *headView = nullptr;
    platform::Label *username = nullptr;
    SpacedTextLabel *content = nullptr;
    platform::ImageView *soundImg = nullptr;
    platform::Label *timeLab = nullptr;
    platform::ImageView *bofang = nullptr;
    QString userid;
    QString soundUrl;
    platform::Label *circle = nullptr;
    platform::Label *contentLab = nullptr;
    QString comment_id;
    double Stretchx = 0;

private:
    void setViews();
};
