#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class AppDelegate;
class ApplicationLifecycle;

// The start of the process as the phone runs it: the notification that launched the
// application (a "*.launch.json" file lying in the push folder), both launch steps of the
// delegate, then the push folder watched and the addresses of the command line opened.
namespace Launcher {

// <home>/push: JSON payloads dropped here arrive as push notifications.
QString pushFolder();
// The arguments (after the program) that are addresses with a scheme.
QList<QUrl> addressesIn(const QStringList &arguments);

void start(AppDelegate &delegate, ApplicationLifecycle *lifecycle, const QList<QUrl> &urls);
// Addresses that a later start handed over: the window comes to the front and opens them.
void openHandedOver(AppDelegate &delegate, const QList<QUrl> &urls);

} // namespace Launcher
