#include "V3OrderViewController.h"

V3OrderViewController::V3OrderViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3OrderViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3OrderViewControllerView");
}
