/*
 * Builds a strip of two captions with arrows as children of the given view, colouring the caption
 * that matches the current step. It keeps no state, so showing another step takes a new build, and
 * a second call on the same view adds a second strip.
 */
#include "StepHeader.h"

#include "WalletForm.h"

#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

namespace StepHeader {

void build(QWidget *view, int currentStep)
{
    auto *header = new platform::View(Screen::rect(0, 0, 320, 40), view);
    header->setObjectName("stepHeader");
    const QString now = QStringLiteral("#f25771");
    const QString other = QStringLiteral("#666666");
    // A currentStep other than 1 or 2 leaves both captions grey.
    WalletForm::label(header, 40, 15, 100, 20, QStringLiteral("1.验证手机号"),
                      currentStep == 1 ? now : other, 14)
        ->setObjectName("step1");
    auto *arrow = new platform::ImageView(platform::imageNamed(QStringLiteral("jiantou")), header);
    // Sits between the first caption, which ends at 40 + 100 = 140, and the second, which starts
    // at 170.
    arrow->setGeometry(Screen::rect(145, 18, 8, 13));
    WalletForm::label(header, 170, 15, 120, 20, QStringLiteral("2.填写支付宝信息"),
                      currentStep == 2 ? now : other, 14)
        ->setObjectName("step2");
    auto *arrow2 = new platform::ImageView(platform::imageNamed(QStringLiteral("jiantou")), header);
    arrow2->setGeometry(Screen::rect(290, 18, 8, 13));
}

} // namespace StepHeader
