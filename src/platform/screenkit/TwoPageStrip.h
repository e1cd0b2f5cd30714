#pragma once

#include "CaptionUnderline.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>

class QWidget;

namespace platform {
class Label;
class ScrollView;
class ScrollViewDelegate;
} // namespace platform

// The top of a screen with two lists side by side: a band of two captions ("activities" and
// "push"), the red line under the caption of the page in sight, and below them the paging
// scroll view ("footView") holding both pages, each one screen width wide. A tap on a
// caption scrolls to its page; a sideways scroll marks the page it shows.
class TwoPageStrip
{
public:
    // What a screen writes on the strip and how it draws it; lengths in design points.
    struct Look
    {
        QString firstTitle;
        QString secondTitle;
        int firstTag = 200;
        int secondTag = 201;
        qreal height = 35;
        qreal fontSize = 16;
        QColor bandColor;
        // The caption of the page in sight, and the other.
        QColor chosenColor;
        QColor otherColor;
        QRectF firstLine {45, 33, 70, 2};
        QRectF secondLine {205, 33, 70, 2};

        // The band "#f2f2f2", the chosen caption "#f25771", the other "#333333".
        static Look standard(const QString &firstTitle, const QString &secondTitle);
    };

    // Builds the band, the captions and the line on `parent`, then the pager below them,
    // whose scrolling `delegate` hears (it passes it on to didScroll). The first page is
    // chosen.
    void make(QWidget *parent, const Look &look, platform::ScrollViewDelegate *delegate);
    // The widget that holds the pages; a page at x 0 is the first, one screen width on the
    // second.
    QWidget *pages() const;
    void setPages(QWidget *first, QWidget *second);
    // Places the pager below the band, `pageHeight` high and two screen widths across, and
    // the pages in it.
    void layout(int pageHeight);

    // Scrolls to the first page for the first caption's tag and to the second for any other.
    void goMove(int tag);
    // A scroll view the delegate hears has moved. Only an offset past 0 chooses a page:
    // the lists never move sideways and an offset of exactly 0 changes nothing.
    void didScroll(platform::ScrollView *scrollView);

    // Told after a page was marked, with whether it is the first.
    std::function<void(bool first)> onMark;

    platform::Label *first() const;
    platform::Label *second() const;
    platform::Label *line() const { return m_underline.line(); }
    platform::ScrollView *pager() const;

private:
    platform::Label *caption(QWidget *parent, const QString &text, const QRectF &frame, int tag,
                             const QColor &colour, const char *name);
    void mark(bool first);

    Look m_look;
    QPointer<platform::Label> m_first;
    QPointer<platform::Label> m_second;
    CaptionUnderline m_underline;
    QPointer<platform::ScrollView> m_pager;
    QPointer<QWidget> m_firstPage;
    QPointer<QWidget> m_secondPage;
};
