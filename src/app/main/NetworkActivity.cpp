/*
 * Connects the network queue's activity signal directly to the application's indicator setter; the
 * unique connection keeps repeated calls from adding a second one.
 */
#include "NetworkActivity.h"

#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/Application.h"

namespace NetworkActivity {

void showInStatusBar()
{
    QObject::connect(QDVNetworkManager::share()->networkQueue(), &NetworkQueue::activityChanged,
                     &platform::Application::shared(),
                     &platform::Application::setNetworkActivityIndicatorVisible,
                     Qt::UniqueConnection);
}

} // namespace NetworkActivity
