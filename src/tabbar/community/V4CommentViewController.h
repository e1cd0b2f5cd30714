#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/CZCountDownView.h"
#include "platform/widgets/GifView.h"

#include <QPointer>

class QuestionCommentBar;

namespace platform {
class Button;
class ImageView;
class Label;
class PlaceholderTextView;
class TableView;
class View;
} // namespace platform

// The message page of the live preview: a banner with an animation and a countdown over it,
// ten sample question rows, and a comment box pinned to the bottom that follows the keyboard.
// It holds no data and calls no server; sending does nothing. The animation and the
// countdown are the page's own: they end with it.
class V4CommentViewController
    : public platform::ViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V4CommentViewController(QObject *parent = nullptr);
    ~V4CommentViewController() override;

    void setviews();
    void createKeyboard();
    void goBack();
    void sendText();

    static constexpr int rowCount = 10;
    // Seconds the countdown starts from.
    static constexpr qint64 countdownSeconds = 10000;
    static const QString cellIdentifier;

    platform::ImageView *topImg() const { return m_topImg; }
    platform::TableView *tabV() const { return m_tabV; }
    platform::View *barView() const;
    platform::PlaceholderTextView *speakInput() const;
    platform::Button *sendBtn() const;
    QuestionCommentBar *commentBar() const { return m_bar; }
    GifView *gifView() const { return m_gif; }
    CZCountDownView *countDown() const { return m_countDown; }
    platform::Button *backButton() const { return m_back; }

    // Table answers.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void layoutTable();

    platform::ImageView *m_topImg = nullptr;
    platform::Label *m_shade = nullptr;
    QPointer<GifView> m_gif;
    QPointer<CZCountDownView> m_countDown;
    platform::Button *m_back = nullptr;
    platform::TableView *m_tabV = nullptr;
    QuestionCommentBar *m_bar = nullptr;
};
