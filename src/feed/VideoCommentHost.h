#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace platform {
class Button;
} // namespace platform

// What the comment list asks of the page it lies on. The video page answers it; the list
// knows no more of the page than this.
class VideoCommentHost
{
public:
    virtual ~VideoCommentHost() = default;

    // The comments button's tag while the table is closed and while it is open.
    static constexpr int commentsClosedTag = 100;
    static constexpr int commentsOpenTag = 200;

    // The page's view: the table, the entry box and the input bar lie on it.
    virtual QWidget *commentsView() const = 0;
    // The foot bar's comments button, whose tag says whether the table is open.
    virtual platform::Button *commentsButton() const = 0;
    // The video the comments belong to, as the page's dictionary holds it.
    virtual QVariant commentsDemandId() const = 0;
    // The sender name of the page's text comments.
    virtual QString commentsNickname() const = 0;
    // The page shows its wide layout.
    virtual bool isWide() const = 0;
    // The keyboard covers the wide layout's poster card (true), or has gone (false).
    virtual void setHeadHiddenForKeyboard(bool hidden) = 0;
    // A text comment was posted: the page's comment count goes up by one.
    virtual void commentPosted() = 0;
};
