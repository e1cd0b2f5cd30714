#include "V3CenterViewController.h"

V3CenterViewController::V3CenterViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3CenterViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3CenterViewControllerView");
}
