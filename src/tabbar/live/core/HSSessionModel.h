#pragma once

#include <QString>
#include <functional>

class ResumableTransfer;

// The state codes of a download of the resumable downloader.
enum DownloadState : qint32 {
    DownloadStateStart = 0, // running
    DownloadStateSuspended = 1,
    DownloadStateCompleted = 2,
    DownloadStateFailed = 3,
};

// The record of one transfer of the resumable downloader.
class HSSessionModel
{
public:
    // Received bytes (the file's size now), expected bytes, progress.
    using ProgressBlock
        = std::function<void(qint64 receivedSize, qint64 expectedSize, double progress)>;
    using StateBlock = std::function<void(DownloadState state)>;

    // The transfer that appends to the download file (in place of an output stream).
    ResumableTransfer *stream = nullptr;
    QString url;
    qint64 totalLength = 0;
    ProgressBlock progressBlock;
    StateBlock stateBlock;
};
