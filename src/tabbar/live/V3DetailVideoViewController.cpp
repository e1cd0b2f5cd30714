#include "V3DetailVideoViewController.h"

V3DetailVideoViewController::V3DetailVideoViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3DetailVideoViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3DetailVideoViewControllerView");
}
