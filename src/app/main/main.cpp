#include "app/RootViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/View.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("velmora");
    QApplication::setApplicationDisplayName("Velmora");
    QApplication::setDesktopFileName("velmora");
    QApplication::setWindowIcon(QIcon(":/images/velmora.svg"));

    platform::PhoneWindow window;
    auto *root = new RootViewController;
    platform::ViewHelpers::setBackgroundColor(root->view(), Qt::white);
    auto *title = new platform::Label(QRect(0, 0, 80, 40), nullptr);
    title->setText(QStringLiteral("Velmora"));
    title->setTextColor(Qt::white);
    title->setFontSize(20);
    title->setAlignment(Qt::AlignCenter);
    root->navigationItem()->setTitleView(title);
    window.setRootViewController(new platform::NavigationController(root));
    window.makeKeyAndVisible();
    return app.exec();
}
