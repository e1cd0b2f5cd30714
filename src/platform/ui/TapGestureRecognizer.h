#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

// A tap on a view: a press and a release inside it call the action. The view keeps both
// events to itself, and takes touches from then on; the recogniser goes with the view.
class TapGestureRecognizer : public QObject
{
public:
    TapGestureRecognizer(QWidget *view, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_pressed = false;
};

} // namespace platform
