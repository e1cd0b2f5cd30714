#pragma once

#include <QColor>
#include <QLoggingCategory>
#include <QRect>
#include <QString>
#include <Qt>

class QWidget;

namespace platform {
class Label;
} // namespace platform

// What the live tab's source files share: its console category and the small view makers
// its headers, strips and sheets are built of.
Q_DECLARE_LOGGING_CATEGORY(lcLiveTab)

namespace LiveTab {

// A label with `text` centred in `frame`, in the system font of `fontSize` and `colour`.
platform::Label *label(const QRect &frame, QWidget *parent, const QString &text, qreal fontSize,
                       const QColor &colour);
// A bar filled with `colour`: a rule, an underline, a band.
platform::Label *rule(const QRect &frame, QWidget *parent, const QColor &colour);

// A view under a tile's parts that takes no touches, so the tile gets them.
template<class T> T *passive(T *view)
{
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

} // namespace LiveTab
