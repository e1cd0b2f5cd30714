#pragma once

#include <QList>
#include <QObject>
#include <functional>

class HttpRequest;
class QNetworkAccessManager;

// Our own first-in first-out request queue: it runs at most a few requests at once, starts
// the next waiting one as soon as a place is free, never cancels anything, and reports
// every request exactly once through the three notifications. A notification may add new
// requests; they queue behind those already waiting.
class NetworkQueue : public QObject
{
    Q_OBJECT
public:
    explicit NetworkQueue(QObject *parent = nullptr);
    ~NetworkQueue() override;

    int maxConcurrentOperationCount() const { return m_max; }
    void setMaxConcurrentOperationCount(int count);

    // Takes the request over; it is deleted after it has been reported.
    void addOperation(HttpRequest *request);
    // A new queue holds its requests until started.
    void go();
    bool isStarted() const { return m_started; }

    int requestsCount() const { return int(m_waiting.size() + m_running.size()); }
    int runningCount() const { return int(m_running.size()); }

    std::function<void(HttpRequest *)> requestDidFinish;
    std::function<void(HttpRequest *)> requestDidFail;
    std::function<void()> queueDidFinish;

    QNetworkAccessManager *networkAccessManager() const { return m_manager; }

Q_SIGNALS:
    // True while any request is in progress (the activity indicator's cue).
    void activityChanged(bool active);

private:
    void startWaiting();
    void ended(HttpRequest *request, bool failed);

    QNetworkAccessManager *m_manager;
    QList<HttpRequest *> m_waiting;
    QList<HttpRequest *> m_running;
    int m_max = 4;
    bool m_started = false;
    bool m_starting = false;
    bool m_active = false;
};
