/*
 * Makes a button that carries its mode in its own tag, so no other state has to be kept in step.
 * toggle() changes title and tag together and treats a tag other than 100 as edit mode.
 */
#include "EditModeButton.h"

#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace EditModeButton {

namespace {
constexpr int kBrowseTag = 100;
constexpr int kMarkTag = 200;
} // namespace

platform::Button *make()
{
    auto *button = new platform::Button(platform::Screen::rect(0, 0, 40, 40), nullptr);
    button->setTitle(QStringLiteral("编辑"));
    button->setTitleColor(Qt::white);
    button->setTitleFont(platform::ViewHelpers::systemFont(16));
    platform::ViewHelpers::setTag(button, kBrowseTag);
    return button;
}

bool toggle(platform::Button *button)
{
    // A new button therefore returns true on its first toggle and false on its second.
    if (platform::ViewHelpers::tag(button) == kBrowseTag) {
        button->setTitle(QStringLiteral("删除"));
        platform::ViewHelpers::setTag(button, kMarkTag);
        return true;
    }
    button->setTitle(QStringLiteral("编辑"));
    platform::ViewHelpers::setTag(button, kBrowseTag);
    return false;
}

} // namespace EditModeButton
