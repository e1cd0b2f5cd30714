#include "V3MessViewController.h"

V3MessViewController::V3MessViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3MessViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3MessViewControllerView");
}
