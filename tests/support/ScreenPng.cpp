#include "TestHome.h"

#include "platform/ui/Overhang.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString saveScreen(QWidget *widget, const QString &name)
{
    // What stands out of a parent that does not clip shows on the phone; every screen saved
    // here is checked for views that the widget tree still cuts, and they are listed.
    platform::Overhang::install();
    platform::Overhang::flush();
    for (const QString &view : platform::Overhang::cutViews(widget->window()))
        qWarning().noquote() << "cut view in" << name << ":" << view;

    QString dir = qEnvironmentVariable("VELMORA_SCREENS_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + "/velmora-screens";
    QDir().mkpath(dir);
    const QString file = dir + '/' + name + ".png";
    widget->grab().save(file);
    return file;
}

} // namespace testsupport
