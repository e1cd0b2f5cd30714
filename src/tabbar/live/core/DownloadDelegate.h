#pragma once

class FileDownloadRequest;

// What the queued download manager tells a screen. Each notification goes to a delegate
// that is set.
class DownloadDelegate
{
public:
    virtual ~DownloadDelegate() = default;
    // The progress or state of one download changed.
    virtual void updateCellProgress(FileDownloadRequest *request) { (void)request; }
    virtual void finishedDownload(FileDownloadRequest *request) { (void)request; }
    // The manager is ready for the next addition.
    virtual void allowNextRequest() { }
};
