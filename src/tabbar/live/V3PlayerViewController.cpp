#include "V3PlayerViewController.h"

V3PlayerViewController::V3PlayerViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3PlayerViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3PlayerViewControllerView");
}
