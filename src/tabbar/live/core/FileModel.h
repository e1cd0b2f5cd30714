#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

// One download of the queued download manager. The manager's lists and the request of a
// running transfer share one record, so a change through one is seen through the others.
class FileModel
{
public:
    QString fileID;
    QString fileName; // names the partial data, the record and the target file
    QString fileSize; // full size in bytes, decimal text
    QString fileType; // extension of fileName
    bool isFirstReceived = false; // until the first byte report of the current transfer
    QString fileReceivedSize; // bytes held so far, decimal text
    QByteArray fileReceivedData;
    QString fileURL;
    QString time; // when it was added, "MM-dd HH:mm:ss"
    QString targetPath; // full path of the target file
    QString tempPath; // full path of the partial data
    bool isDownloading = false; // meant to transfer now
    bool willDownloading = false; // waits for a free place
    bool error = false; // the last transfer failed
    bool isP2P = false;
    bool post = false;
    qint32 PostPointer = 0;
    QString postUrl;
    QString fileUploadSize;
    QString usrname;
    QString MD5;
    QImage fileimage;
    // The version of the file the partial data came from (its ETag, else its Last-Modified),
    // sent back on resuming so that another version is never spliced onto it.
    QString validator;
};

using FileModelPtr = std::shared_ptr<FileModel>;
