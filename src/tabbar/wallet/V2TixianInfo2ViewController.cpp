#include "V2TixianInfo2ViewController.h"

#include "V2Tixian2ViewController.h"

#include "platform/ui/NavigationController.h"

#include <QLineEdit>

V2TixianInfo2ViewController::V2TixianInfo2ViewController(QObject *parent)
    : AccountEntryViewController({QStringLiteral("V2TixianInfo2ViewController"),
                                  QStringLiteral("填写信息"), true, 50, false, 250, 260, false},
                                 parent)
{ }

void V2TixianInfo2ViewController::bound(const QString &account, const QString &name)
{
    auto *next = new V2Tixian2ViewController;
    next->setAccountStr(account);
    next->setAccountName(name);
    navigationController()->pushViewController(next, true);
}
