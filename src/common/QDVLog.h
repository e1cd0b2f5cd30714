#pragma once

#include <QString>

// The error log under Documents, and the device facts its records carry.
namespace QDV {

// Appends one record about `text` to "log.txt" in Documents. Never reports a failure: a
// folder that cannot be written simply gets nothing.
void writefile(const QString &text);
QString getLogPath();
// Past this size the log moves aside to "log.1.txt" (replacing an older one) and a new log
// begins, so the log never fills the disk. About 5 MiB unless set.
void setLogRotationSize(qint64 bytes);
QString getRotatedLogPath();
// The data-network text: "无网络", "2G", "3G", "4G", "wifi" or the empty text.
QString getNetWorkStates();

} // namespace QDV
