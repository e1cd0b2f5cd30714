#pragma once

#include <QString>
#include <QtGlobal>

// Paths under the application home, and file routines that report failure by their answer.
namespace QDV {

QString getDocumentPath(const QString &relative);
QString getTempPath(const QString &relative);
// Anything (a file or a folder) exists at `path`.
bool folderIsHaved(const QString &path);
// A file with at least one byte is at `path`.
bool fileIsHaved(const QString &path);
// The application carries a non-empty picture resource `name` ("x.gif").
bool fileIsHaved2(const QString &name);
// Creates one folder (not its parents); false when anything is already there.
bool creatFolder(const QString &path);
void fileMoveTo(const QString &source, const QString &destination);
// Removes a file or a folder with everything in it, but only strictly inside the
// application's home: the home itself and anything outside it are never touched, nor a
// folder that holds an open store (Documents while the store is open).
void delFile(const QString &path);
// Makes `path` an empty folder: whatever is there goes first (a folder with everything in
// it, a file, or a link itself, never what a link points to; links inside the folder are
// removed, not followed). Only strictly inside the application's home, and never a folder
// that holds an open store. True when an empty folder stands there afterwards.
bool resetFolder(const QString &path);
// The size of the item itself (a link is not followed); 0 when it cannot be read.
qint64 fileSize(const QString &path);
// The total size of what a folder holds, sub-folders included; 0 when it cannot be opened.
qint64 folderSize(const QString &path);
// `text` made safe as a file-name part: every character but ASCII letters, digits, "_" and
// "-" becomes "_", so no id can climb out of a folder or name a hidden file; "0" when
// nothing is left.
QString safeFileStem(const QString &text);
// Inflates a zlib or gzip file into `destination`. True when the whole stream was inflated
// and written; otherwise false and no destination file is left behind.
bool uncompressZipped(const QString &source, const QString &destination);

} // namespace QDV
