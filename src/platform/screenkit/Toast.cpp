/*
 * Builds progress overlays on a given view, each function filling in its texts, picture and mode
 * before returning the overlay. All but the busy one also schedule the hiding themselves. The
 * functions share no state; an icon code passes through the name lookup and then the picture
 * builder. Without a view nothing is made and the result is null, so a caller that uses the
 * overlay has to check it.
 */
#include "Toast.h"

#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"

namespace Toast {

using platform::ProgressHUD;

QString iconName(const QString &iconCode)
{
    if (iconCode == QLatin1String("1"))
        return QStringLiteral("gou");
    if (iconCode == QLatin1String("2"))
        return QStringLiteral("chacha");
    if (iconCode == QLatin1String("3"))
        return QStringLiteral("gantanhao");
    return {};
}

namespace {

// The picture is made without a parent, so whoever calls this must hand it on; both callers give
// it straight to the overlay as its custom view.
QWidget *iconView(const QString &name)
{
    // An unknown icon code arrives here as an empty name, and the null result tells showTitle to
    // set no custom view.
    if (name.isEmpty())
        return nullptr;
    auto *icon = new platform::ImageView(platform::imageNamed(name));
    icon->setObjectName("hudIcon");
    return icon;
}

} // namespace

ProgressHUD *showTitle(const QString &iconCode, const QString &message, QWidget *view, float delay)
{
    if (!view)
        return nullptr;
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText(message);
    hud->setLabelFont(platform::ViewHelpers::systemFont(14));
    if (QWidget *icon = iconView(iconName(iconCode)))
        hud->setCustomView(icon);
    // The mode is set even when the code gave no icon, so a code such as "7" shows the message
    // alone.
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, delay);
    return hud;
}

ProgressHUD *showDetails(const QString &message, QWidget *view, float delay)
{
    if (!view)
        return nullptr;
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setDetailsLabelText(message);
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, delay);
    return hud;
}

ProgressHUD *showTitleFont(const QString &title, const QString &details, QWidget *view, float delay,
                           const QFont &font)
{
    if (!view)
        return nullptr;
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText(title);
    hud->setDetailsLabelText(details);
    // Only the details take the caller's font; the title keeps the one the overlay starts with.
    hud->setDetailsLabelFont(font);
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, delay);
    return hud;
}

ProgressHUD *showError(const QString &message, QWidget *view)
{
    if (!view)
        return nullptr;
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText(message);
    hud->setLabelFont(platform::ViewHelpers::systemFont(14));
    // The name is fixed and not empty, so iconView gives a picture here and no null check is
    // needed.
    hud->setCustomView(iconView(QStringLiteral("gou")));
    hud->setMode(ProgressHUD::Mode::CustomView);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.0);
    return hud;
}

ProgressHUD *showMessag(const QString &message, QWidget *view)
{
    if (!view)
        return nullptr;
    ProgressHUD *hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setLabelText(message);
    // No hide is scheduled here, but this still makes the overlay leave its view once the caller
    // hides it.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setDimBackground(true);
    return hud;
}

} // namespace Toast
