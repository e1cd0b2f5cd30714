#include "V4CommentViewController.h"

#include <QWidget>

V4CommentViewController::V4CommentViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

void V4CommentViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    view()->setObjectName("V4CommentViewControllerView");
}
