#include "TestHome.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace testsupport {

QString saveScreen(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("VELMORA_SCREENS_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + "/velmora-screens";
    QDir().mkpath(dir);
    const QString file = dir + '/' + name + ".png";
    widget->grab().save(file);
    return file;
}

} // namespace testsupport
