/*
 * Builds the small label views shared by the live tab, each created under the parent that the
 * caller passes.
 */
#include "LiveTab.h"

#include "platform/ui/Label.h"

Q_LOGGING_CATEGORY(lcLiveTab, "velmora.live")

namespace LiveTab {

platform::Label *label(const QRect &frame, QWidget *parent, const QString &text, qreal fontSize,
                       const QColor &colour)
{
    auto *l = new platform::Label(frame, parent);
    l->setText(text);
    l->setFontSize(fontSize);
    l->setTextColor(colour);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The bar is a label without text, so its extent comes from the frame alone.
platform::Label *rule(const QRect &frame, QWidget *parent, const QColor &colour)
{
    auto *l = new platform::Label(frame, parent);
    l->setBackgroundColor(colour);
    return l;
}

} // namespace LiveTab
