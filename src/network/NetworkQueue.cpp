/*
 * Keeps two lists, waiting and running, and moves requests from one to the other while places are
 * free. addOperation(), go(), a new maximum and the end of a request all lead to startWaiting(). A
 * request's signal leads to ended(), which reports it and then fills its place.
 */
#include "NetworkQueue.h"

#include "HttpRequest.h"

#include <QNetworkAccessManager>

NetworkQueue::NetworkQueue(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{ }

NetworkQueue::~NetworkQueue()
{
    qDeleteAll(m_waiting);
    qDeleteAll(m_running);
}

void NetworkQueue::setMaxConcurrentOperationCount(int count)
{
    m_max = std::max(1, count);
    startWaiting();
}

void NetworkQueue::addOperation(HttpRequest *request)
{
    if (!request)
        return;
    request->setParent(this);
    connect(request, &HttpRequest::requestFinished, this,
            [this](HttpRequest *r) { ended(r, false); });
    connect(request, &HttpRequest::requestFailed, this, [this](HttpRequest *r) { ended(r, true); });
    m_waiting.append(request);
    startWaiting();
}

void NetworkQueue::go()
{
    m_started = true;
    startWaiting();
}

void NetworkQueue::startWaiting()
{
    // A request that fails at once (an unreadable file) ends inside start() and comes back
    // here through ended(); the flag keeps that from starting requests out of order.
    if (!m_started || m_starting)
        return;
    m_starting = true;
    while (!m_waiting.isEmpty() && m_running.size() < m_max) {
        HttpRequest *next = m_waiting.takeFirst();
        m_running.append(next);
        if (!m_active) {
            m_active = true;
            Q_EMIT activityChanged(true);
        }
        next->start(m_manager);
    }
    m_starting = false;
}

void NetworkQueue::ended(HttpRequest *request, bool failed)
{
    // Removing it first makes a repeated signal harmless and takes the request out of the counts
    // before its notification runs.
    if (!m_running.removeOne(request))
        return;
    if (failed) {
        if (requestDidFail)
            requestDidFail(request);
    } else if (requestDidFinish) {
        requestDidFinish(request);
    }
    // Deleted later because the request's own signal is still being delivered here.
    request->deleteLater();
    startWaiting();
    if (m_waiting.isEmpty() && m_running.isEmpty()) {
        if (m_active) {
            m_active = false;
            Q_EMIT activityChanged(false);
        }
        if (queueDidFinish)
            queueDidFinish();
    }
}
