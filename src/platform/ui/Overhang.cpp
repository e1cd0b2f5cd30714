#include "Overhang.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TableViewCell.h"
#include "View.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace platform {

namespace {

constexpr const char *overlayName = "velmoraOverhang";

// One part of a view that Qt cuts away: the view, and where it must show (overlay coordinates).
struct Piece
{
    QPointer<QWidget> view;
    QRegion region;
    QPoint origin;
    bool operator==(const Piece &other) const
    {
        return view == other.view && region == other.region && origin == other.origin;
    }
};

// All that a label's drawing depends on: equal looks draw equal pictures.
struct LabelLook
{
    QString text;
    QFont font;
    QRgb color = 0;
    QRgb background = 0;
    QSize size;
    int alignment = 0;
    int lines = 0;
    bool enabled = false;

    explicit LabelLook(const Label *label = nullptr)
    {
        if (!label)
            return;
        text = label->text();
        font = label->font();
        color = label->textColor().rgba();
        background = label->backgroundColor().rgba();
        size = label->size();
        alignment = int(label->alignment());
        lines = label->numberOfLines();
        enabled = label->isEnabled();
    }
    bool operator==(const LabelLook &other) const
    {
        return text == other.text && font == other.font && color == other.color
            && background == other.background && size == other.size && alignment == other.alignment
            && lines == other.lines && enabled == other.enabled;
    }
};

// Draws the pieces of one branch of a clipping view on top of that branch.
class Overlay : public QWidget
{
public:
    Overlay(QWidget *host, QWidget *branch)
        : QWidget(host)
        , branch(branch)
    {
        setObjectName(overlayName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    QPointer<QWidget> branch;
    QList<Piece> pieces;
    bool used = false;
    // What each label piece showed when the overlay last drew it.
    QHash<const QWidget *, LabelLook> shownLabels;

    static bool painting;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (painting)
            return;
        painting = true;
        QPainter painter(this);
        // The overlay lies over a whole branch: a list row drawn again under it asks for the
        // overlay's paint there, where most pieces do not lie.
        const QRegion exposed = event->region();
        for (const Piece &piece : std::as_const(pieces)) {
            if (!piece.view || !piece.region.intersects(exposed))
                continue;
            painter.save();
            painter.setClipRegion(piece.region);
            painter.translate(piece.origin);
            if (auto *label = qobject_cast<Label *>(piece.view.data()))
                label->drawContents(painter);
            else
                drawView(painter, piece.view,
                         piece.region.translated(-piece.origin).boundingRect()
                             & piece.view->rect());
            painter.restore();
            drawCovers(painter, piece);
        }
        painting = false;
    }

private:
    // Draws `part` (the view's coordinates) of `view` and its children where the painter stands.
    void drawView(QPainter &painter, QWidget *view, const QRect &part) const
    {
        const qreal ratio = devicePixelRatioF();
        QPixmap picture(part.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        view->render(&picture, QPoint(), QRegion(part), QWidget::DrawChildren);
        painter.drawPixmap(part.topLeft(), picture);
    }

    // The overlay lies above its whole branch, but inside the branch what lies above the piece's
    // view covers its overhang on the phone too (a bar, a dimming cover, a sheet): the later
    // siblings of the view and of each of its ancestors below the branch are drawn again over
    // the piece, lowest first, each within the piece.
    void drawCovers(QPainter &painter, const Piece &piece) const
    {
        QWidget *host = parentWidget();
        for (QWidget *view = piece.view; view && view != branch; view = view->parentWidget()) {
            QWidget *parent = view->parentWidget();
            if (!parent)
                return;
            const QObjectList &siblings = parent->children();
            for (qsizetype i = siblings.indexOf(view) + 1; i < siblings.size(); ++i) {
                if (!siblings[i]->isWidgetType())
                    continue;
                auto *cover = static_cast<QWidget *>(siblings[i]);
                if (cover->isHidden() || cover->isWindow())
                    continue;
                const QPoint at = cover->mapTo(host, QPoint());
                const QRegion under = piece.region & QRect(at, cover->size());
                if (under.isEmpty())
                    continue;
                painter.save();
                painter.setClipRegion(under);
                painter.translate(at);
                drawView(painter, cover, under.boundingRect().translated(-at));
                painter.restore();
            }
        }
    }
};

bool Overlay::painting = false;

QList<QPointer<Overlay>> &overlays()
{
    static QList<QPointer<Overlay>> list;
    return list;
}

bool isOverlay(const QObject *object)
{
    // Every view passes here at every sweep and event: the attribute, at hand in the widget,
    // turns nearly all of them away before the name is looked up.
    return object->isWidgetType()
        && static_cast<const QWidget *>(object)->testAttribute(Qt::WA_NoSystemBackground)
        && object->objectName() == QLatin1String(overlayName)
        && dynamic_cast<const Overlay *>(object);
}

// Where a label's lines stand, in the label's coordinates, or its rectangle.
QRect inkOf(const QWidget *view)
{
    QRect ink = view->rect();
    if (auto *label = qobject_cast<const Label *>(view))
        ink |= label->textRect();
    return ink;
}

struct Found
{
    QWidget *view;
    QWidget *host; // the nearest ancestor that clips
    QRegion region; // window coordinates
};

// Walks the views under `parent`, whose rectangle in window coordinates is `parentRect`, where
// `clip` (window coordinates) is all that shows of it. A sweep walks the whole window at every
// frame a list scrolls, so a view that stands out of nothing (nearly all of them) is passed by
// with rectangles alone, and nothing is walked where nothing shows.
void collect(QWidget *parent, const QRect &parentRect, const QRect &clip, QWidget *host,
             QList<Found> &found)
{
    const bool clips = Overhang::clipsChildren(parent);
    const QRect inside = clips ? clip & parentRect : clip;
    if (inside.isEmpty())
        return;
    QWidget *childHost = clips ? parent : host;
    for (QObject *object : parent->children()) {
        if (!object->isWidgetType())
            continue;
        auto *child = static_cast<QWidget *>(object);
        if (child->isWindow() || child->isHidden() || isOverlay(child))
            continue;
        const QRect rect(parentRect.topLeft() + child->pos(), child->size());
        const QRect inkRect = inkOf(child).translated(rect.topLeft());
        if (!(rect & parentRect).contains(inkRect)) {
            const QRegion cut = QRegion(inkRect & inside) - (rect & parentRect);
            if (!cut.isEmpty())
                found.append({child, childHost, cut});
        }
        collect(child, rect, inside, childHost, found);
    }
}

QList<Found> findCut(QWidget *window)
{
    QList<Found> found;
    if (window)
        collect(window, window->rect(), window->rect(), window, found);
    return found;
}

// The lowest ancestor of `view`, below or at `clipper`, in which all of `region` (window
// coordinates) shows. An overlay there moves with what it shows (a list row scrolled by pixels
// takes its overlays along) and leaves the views around it alone; what was added above the
// ancestor covers the overlay as the phone covers the overhang.
QWidget *lowestHost(QWidget *view, QWidget *clipper, const QRegion &region, QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = view->parentWidget(); w && w != clipper; w = w->parentWidget())
        chain.append(w);
    QWidget *host = clipper;
    const QRect bounds = region.boundingRect();
    QRect shown = clipper->rect().translated(clipper->mapTo(window, QPoint()));
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        shown &= QRect(chain[i]->mapTo(window, QPoint()), chain[i]->size());
        if (!shown.contains(bounds))
            break;
        host = chain[i];
    }
    return host;
}

// The child of `host` on the way down to `view`.
QWidget *branchOf(QWidget *host, QWidget *view)
{
    QWidget *branch = view;
    while (branch && branch->parentWidget() != host)
        branch = branch->parentWidget();
    return branch;
}

void placeAbove(Overlay *overlay, QWidget *branch)
{
    QWidget *host = overlay->parentWidget();
    if (overlay->geometry() != host->rect())
        overlay->setGeometry(host->rect());
    const QObjectList &siblings = host->children();
    const qsizetype at = siblings.indexOf(branch);
    const qsizetype mine = siblings.indexOf(overlay);
    QWidget *next = nullptr;
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        auto *w = qobject_cast<QWidget *>(siblings[i]);
        if (w && w != overlay && !w->isWindow()) {
            next = w;
            break;
        }
    }
    if (next) {
        if (mine < at || mine > siblings.indexOf(next))
            overlay->stackUnder(next);
    } else if (mine != siblings.size() - 1) {
        overlay->raise();
    }
    overlay->show();
}

} // namespace

Overhang &Overhang::shared()
{
    static Overhang *instance = new Overhang;
    return *instance;
}

void Overhang::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(&shared());
}

bool Overhang::clipsChildren(const QWidget *view)
{
    if (!view || view->isWindow())
        return true;
    if (auto *plain = qobject_cast<const View *>(view))
        return plain->clipsToBounds();
    if (qobject_cast<const Label *>(view) || qobject_cast<const Button *>(view)
        || qobject_cast<const TableViewCell *>(view))
        return false;
    // Containers made of bare widgets are the phone's plain views; Qt's own controls (scroll
    // areas, text fields, web views) cut at their bounds as the phone's do.
    return view->metaObject() != &QWidget::staticMetaObject;
}

void Overhang::sweep(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    QHash<QWidget *, QList<Piece>> wanted;
    QHash<QWidget *, QWidget *> hostOf;
    for (const Found &found : findCut(window)) {
        QWidget *host = lowestHost(found.view, found.host, found.region, window);
        QWidget *branch = branchOf(host, found.view);
        if (!branch)
            continue;
        const QPoint hostAt = host->mapTo(window, QPoint());
        wanted[branch].append(
            {found.view, found.region.translated(-hostAt), found.view->mapTo(host, QPoint())});
        hostOf.insert(branch, host);
    }
    auto &list = overlays();
    list.removeAll(nullptr);
    for (const QPointer<Overlay> &overlay : std::as_const(list)) {
        if (overlay->window() == window)
            overlay->used = false;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        QWidget *host = hostOf.value(it.key());
        Overlay *overlay = nullptr;
        for (const QPointer<Overlay> &candidate : std::as_const(list)) {
            if (candidate->branch == it.key() && candidate->parentWidget() == host) {
                overlay = candidate;
                break;
            }
        }
        if (!overlay) {
            overlay = new Overlay(host, it.key());
            list.append(overlay);
        }
        overlay->used = true;
        placeAbove(overlay, it.key());
        if (overlay->pieces != it.value()) {
            QRegion changed;
            for (const Piece &piece : std::as_const(overlay->pieces))
                changed |= piece.region;
            overlay->pieces = it.value();
            for (const Piece &piece : std::as_const(overlay->pieces))
                changed |= piece.region;
            overlay->shownLabels.clear();
            overlay->update(changed);
        }
    }
    for (const QPointer<Overlay> &overlay : std::as_const(list)) {
        if (overlay->window() == window && !overlay->used && !overlay->pieces.isEmpty()) {
            overlay->pieces.clear();
            overlay->hide();
        }
    }
}

void Overhang::flush()
{
    shared().runScheduled();
}

QStringList Overhang::cutViews(QWidget *window)
{
    QStringList cut;
    if (!window)
        return cut;
    window = window->window();
    // A window that is not on the screen shows nothing, cut or not.
    if (!window->isVisible())
        return cut;
    const auto &list = overlays();
    for (const Found &found : findCut(window)) {
        QRegion shown;
        for (const QPointer<Overlay> &overlay : list) {
            if (!overlay || overlay->isHidden() || overlay->window() != window)
                continue;
            const QPoint at = overlay->mapTo(window, QPoint());
            for (const Piece &piece : std::as_const(overlay->pieces)) {
                if (piece.view == found.view)
                    shown |= piece.region.translated(at);
            }
        }
        if ((found.region - shown).isEmpty())
            continue;
        QString path;
        for (QWidget *w = found.view; w && w != window; w = w->parentWidget()) {
            const QString name
                = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
            path = path.isEmpty() ? name : name + '/' + path;
        }
        const QRect r = found.region.boundingRect();
        cut.append(QStringLiteral("%1 (cut at %2,%3 %4x%5)")
                       .arg(path)
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height()));
    }
    return cut;
}

void Overhang::schedule(QWidget *window)
{
    if (!m_pending.contains(window))
        m_pending.append(window);
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(
        this, [this] { runScheduled(); }, Qt::QueuedConnection);
}

void Overhang::runScheduled()
{
    m_posted = false;
    const QList<QPointer<QWidget>> pending = std::exchange(m_pending, {});
    for (const QPointer<QWidget> &window : pending) {
        // A window hidden on purpose shows nothing, and showing it asks for a sweep of its own.
        // One never shown is swept still: it may be drawn (grabbed) as it stands.
        if (window
            && (window->isVisible() || !window->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            sweep(window);
    }
}

bool Overhang::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
    case QEvent::Paint:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType() || Overlay::painting || isOverlay(watched))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Paint) {
        // A view drawn again may be one an overlay shows. A label drawn again only because the
        // overlay above it was (the overlay does not cover its own backing) shows what it showed:
        // drawing the overlay again for it would draw the label again, and so on every frame.
        auto *label = qobject_cast<Label *>(widget);
        for (const QPointer<Overlay> &overlay : std::as_const(overlays())) {
            if (!overlay || overlay->isHidden())
                continue;
            for (const Piece &piece : std::as_const(overlay->pieces)) {
                if (!piece.view || (piece.view != widget && !piece.view->isAncestorOf(widget)))
                    continue;
                if (label && piece.view == widget) {
                    const LabelLook look(label);
                    const auto shown = overlay->shownLabels.constFind(widget);
                    if (shown != overlay->shownLabels.cend() && *shown == look)
                        break;
                    overlay->shownLabels.insert(widget, look);
                }
                // Only the piece: the overlay sees through, so drawing all of it again would
                // draw everything under it again too, the piece's own view among them, which
                // would ask for the overlay again at every turn of the event loop.
                overlay->update(piece.region);
                break;
            }
        }
    }
    if (!mayChange(widget, event->type()))
        return false;
    if (QWidget *window = widget->window())
        schedule(window);
    return false;
}

// A sweep walks the whole window, so one is asked for only where the change can alter what
// stands out: a marquee moving inside a clipping box, or a countdown drawing its next second,
// would otherwise walk the window at every frame.
bool Overhang::mayChange(QWidget *widget, QEvent::Type type)
{
    const auto shown = [widget] {
        for (const QPointer<Overlay> &overlay : std::as_const(overlays())) {
            if (!overlay)
                continue;
            for (const Piece &piece : std::as_const(overlay->pieces)) {
                if (piece.view && (piece.view == widget || widget->isAncestorOf(piece.view)))
                    return true;
            }
        }
        return false;
    };
    switch (type) {
    case QEvent::Move:
        // Inside a parent that clips, a moved view shows as Qt draws it, and what stands out of
        // it moves with the overlay it lies in, unless an overlay above it shows some of it.
        return !clipsChildren(widget->parentWidget()) || shown();
    case QEvent::Resize:
        return !clipsChildren(widget->parentWidget()) || !clipsChildren(widget) || shown();
    case QEvent::Paint: {
        // A label's lines may have changed with its text.
        auto *label = qobject_cast<Label *>(widget);
        return label && (!label->rect().contains(label->textRect()) || shown());
    }
    default:
        return true;
    }
}

} // namespace platform
