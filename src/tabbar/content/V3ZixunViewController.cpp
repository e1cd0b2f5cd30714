#include "V3ZixunViewController.h"

V3ZixunViewController::V3ZixunViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3ZixunViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3ZixunViewControllerView");
}
