#pragma once

#include "app/RootViewController.h"
#include "tabbar/live/core/HSSessionModel.h"

#include <QPointer>

namespace platform {
class Button;
class Label;
class ProgressView;
} // namespace platform

// "我的下载": one download row for a sample video on the server, driving the resumable
// downloader: start, pause, resume, progress, state and delete.
class V3DownloadViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3DownloadViewController(QObject *parent = nullptr);

    // The sample video's address on the server this application talks to.
    static QString sampleAddress();
    // The button title for a state code; the empty text for an unknown code.
    static QString getTitleWithDownloadState(qint32 state);
    // "%.f%%" of the progress × 100.
    static QString percentText(double progress);

    void download(const QString &url, platform::Label *progressLabel,
                  platform::ProgressView *progressView, platform::Button *button);
    void download1();
    void deleteFile1();
    void goBack();

protected:
    void viewDidLoad() override;

private:
    void setNav();
    void setviews();

    QPointer<platform::Label> progressLabel1;
    QPointer<platform::ProgressView> progressView1;
    QPointer<platform::Button> downloadButton1;
};
