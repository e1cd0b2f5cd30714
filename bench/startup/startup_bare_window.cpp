// A bare QApplication showing an empty phone-sized window; prints the monotonic time of
// its first frame and exits.
#include "FirstFrame.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(375, 667);
    FirstFrame watch;
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}
