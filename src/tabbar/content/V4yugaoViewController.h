#pragma once

#include "platform/ui/ViewController.h"

class CZCountDownView;
class GifView;
class SpacedTextLabel;

namespace platform {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace platform

// The preview of an upcoming live programme, all of it fixed sample content: a cover with an
// animation and the shared countdown, the host, the title and a description, buttons to sign
// up (a confirmation card) and to leave a message (the comment page), and a bottom bar. The
// navigation bar is hidden while it shows.
class V4yugaoViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit V4yugaoViewController(QObject *parent = nullptr);

    void setviews();
    void createFootView();
    void createBaogao();
    void goBaomin();
    void closeV();
    void goLiu();
    void goBack();

    // The sample texts.
    static QString sampleName();
    static QString sampleParagraph();
    // Seconds the countdown starts from.
    static constexpr qint64 countdownSeconds = 10000;

    platform::ScrollView *scrollView() const { return m_scroll; }
    platform::ImageView *topImg() const { return m_topImg; }
    platform::Label *shade() const { return m_shade; }
    GifView *gifView() const { return m_gif; }
    CZCountDownView *countDown() const;
    platform::Button *backButton() const { return m_back; }
    platform::ImageView *headImg() const { return m_headImg; }
    platform::Label *NameLab() const { return m_nameLab; }
    platform::Label *BiaoLab() const { return m_biaoLab; }
    platform::Label *titleLab() const { return m_titleLab; }
    SpacedTextLabel *content() const { return m_content; }
    platform::Button *baominBtn() const { return m_baominBtn; }
    platform::Button *messageBtn() const { return m_messageBtn; }
    platform::ImageView *sheep() const { return m_sheep; }
    platform::View *footView() const { return m_footView; }
    platform::ImageView *baoming() const { return m_baoming; }
    // Height of the description in points.
    float contentHeight() const { return m_contentHeight; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    platform::ScrollView *m_scroll = nullptr;
    platform::ImageView *m_topImg = nullptr;
    platform::Label *m_shade = nullptr;
    GifView *m_gif = nullptr;
    platform::Button *m_back = nullptr;
    platform::ImageView *m_headImg = nullptr;
    platform::Label *m_nameLab = nullptr;
    platform::Label *m_biaoLab = nullptr;
    platform::Label *m_titleLab = nullptr;
    SpacedTextLabel *m_content = nullptr;
    platform::Button *m_baominBtn = nullptr;
    platform::Button *m_messageBtn = nullptr;
    platform::ImageView *m_sheep = nullptr;
    platform::View *m_footView = nullptr;
    platform::ImageView *m_baoming = nullptr;
    float m_contentHeight = 0;
};
