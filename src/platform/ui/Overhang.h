#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QStringList>

class QWidget;

namespace platform {

// The phone clips a view's children to its bounds only when the view asks (clipsToBounds), and
// a label draws its lines whole even where they stand out of its frame; a Qt widget always cuts
// its children and its own painting at its rectangle. Whatever stands out of a parent that does
// not clip is therefore drawn again by a see-through overlay placed in the lowest ancestor whose
// bounds hold it (never past the nearest one that clips), directly above the branch it belongs
// to, so that what lies on top of that branch still covers it; what lies above the overhanging
// view inside the branch is drawn again over it by the overlay. The overlay takes no touches:
// on the phone, too, what stands out of its parent is seen but not touched.
class Overhang : public QObject
{
    Q_OBJECT
public:
    // Watches every window for changes that may move an overhang (done by each phone window).
    static void install();

    // Brings the overlays of `window` up to date now.
    static void sweep(QWidget *window);
    // Runs the updates that moves and resizes have asked for, as the event loop would.
    static void flush();

    // Whether `view` cuts its children (and its own painting) at its bounds on the phone.
    static bool clipsChildren(const QWidget *view);

    // Views inside `window` that stand out of a parent which does not clip (or, for labels,
    // whose lines stand out of their frame) and whose outstanding part no overlay shows.
    static QStringList cutViews(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Overhang() = default;
    static Overhang &shared();
    void schedule(QWidget *window);
    // Whether `type` happening to `widget` can change what stands out of a parent.
    static bool mayChange(QWidget *widget, QEvent::Type type);
    void runScheduled();

    QList<QPointer<QWidget>> m_pending;
    bool m_posted = false;
};

} // namespace platform
