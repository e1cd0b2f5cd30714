#include "V2Tixian1TableViewCell.h"

#include "WalletForm.h"
#include "tabbar/wallet/core/AccountMask.h"

#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

V2Tixian1TableViewCell::V2Tixian1TableViewCell(Style style, const QString &reuseIdentifier,
                                               QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    setviews();
}

void V2Tixian1TableViewCell::setviews()
{
    setBackgroundColor(Qt::white);
    auto *icon = new platform::ImageView(platform::imageNamed(QStringLiteral("TXzhifubao")), this);
    icon->setObjectName("TXzhifubao");
    icon->setGeometry(Screen::rect(15, 15, 25, 25));

    Labfabu = new platform::Label(Screen::rect(55, 15, 250, 20), this);
    Labfabu->setObjectName("Labfabu");
    Labfabu->setTextColor(Qt::black);
    Labfabu->setFont(WalletForm::cjkFont(14));

    auto *arrow = new platform::ImageView(platform::imageNamed(QStringLiteral("jiantou")), this);
    arrow->setObjectName("jiantou");
    arrow->setGeometry(Screen::rect(300, 18, 8, 13));

    // The rule's colour is read from a dictionary nothing writes, so it comes out clear.
    const QVariantMap colours
        = platform::UserDefaults::standard().dictionaryForKey(QString(DefaultsKeys::kAllColorDict));
    auto *rule = new platform::View(Screen::rect(0, 49.5, 320, 0.5), this);
    rule->setObjectName("rule");
    rule->setMinimumHeight(1);
    rule->setBackgroundColor(
        Extension::colorWithHexString(QDV::textValue(colours.value(QStringLiteral("Color3")))));
}

void V2Tixian1TableViewCell::setDic(const QVariantMap &dic)
{
    Labfabu->setText(AccountMask::mask(QDV::textValue(dic.value(QStringLiteral("zhifubao")))));
}
