#pragma once

class QNetworkAccessManager;

// The network library runs a manager's connections on a thread of its own, which lives until
// the manager goes. A manager that outlives the application object, or that goes only with
// its children after the application object has begun to end, would leave that thread
// handling its connections' last events with no application left. This stops the thread as
// the application object begins to end, before anything else of it goes; nothing may be
// asked of the manager after that.
void stopNetworkThreadWithApplication(QNetworkAccessManager *manager);
