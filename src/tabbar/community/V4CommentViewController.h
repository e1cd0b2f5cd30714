#pragma once

#include "platform/ui/ViewController.h"

// The comment page of the live preview.
class V4CommentViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit V4CommentViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
