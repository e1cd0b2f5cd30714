#include "V3CourseViewController.h"

V3CourseViewController::V3CourseViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3CourseViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3CourseViewControllerView");
}
