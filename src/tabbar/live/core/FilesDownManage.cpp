/*
 * Queues downloads, keeps at most the configured number transferring and lets unfinished ones
 * outlive the process through a record file beside each partial file. A download enters through
 * downFileUrl, startLoad decides which records run or wait, and beginRequest turns that into
 * requests whose callbacks come back to this object. The flags isDownloading, willDownloading and
 * error on the shared FileModel hold the scheduling state, so resuming or stopping changes the
 * flags and then calls startLoad. A finished transfer moves its record to the finished list. Paths
 * hang on m_basepath, so the old base's list must be written before the base changes.
 */
#include "FilesDownManage.h"

#include "CommonHelper.h"
#include "DowLoadModel.h"
#include "DownloadLog.h"

#include "common/PropertyList.h"
#include "common/QDVText.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Wav.h"
#include "platform/media/AudioPlayer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

const QString maxCountKey = QStringLiteral("kMaxRequestCount");
const QString soundKey = QStringLiteral("kAudioAlertSetting");

// Re-entrant, as the class lock of the phone: a delegate told of the downloads of a new base
// reads the manager through sharedFilesDownManage() while the switch still holds it.
QRecursiveMutex &classLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// Hands out the pointer itself by reference, so that the creating functions can fill the slot and
// releaseShared can empty it.
FilesDownManage *&sharedSlot()
{
    static FilesDownManage *instance = nullptr;
    return instance;
}

// A null image gives empty bytes, which the callers take as "leave the picture out of the entry".
QByteArray pngOf(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A missing file counts as 0 bytes, so a download without partial data starts its count at zero.
qint64 sizeOnDisk(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// A short sound of our own: notes of `notes` Hz, each `ms` long, fading out.
QByteArray tones(std::initializer_list<int> notes, int ms)
{
    constexpr quint32 rate = 22050;
    QList<qint16> samples;
    // Samples per note: 22050 * 120 / 1000 = 2646 for a 120 ms note, so two such notes give 5292
    // samples.
    const int perNote = int(rate) * ms / 1000;
    for (int freq : notes) {
        for (int i = 0; i < perNote; ++i) {
            // The fade falls from 1 towards 0 within each note, so a note ends near silence and
            // the next starts without a click. The peak of 9000 stays well inside the range of
            // qint16.
            const double fade = 1.0 - double(i) / perNote;
            samples.append(qint16(9000.0 * fade * std::sin(2.0 * M_PI * freq * i / rate)));
        }
    }
    return platform::Wav::file(samples, rate, platform::Wav::Form::Standard);
}

} // namespace

FilesDownManage *FilesDownManage::sharedFilesDownManage()
{
    QMutexLocker locker(&classLock());
    if (!sharedSlot())
        sharedSlot() = new FilesDownManage;
    return sharedSlot();
}

FilesDownManage *
FilesDownManage::sharedFilesDownManageWithBasepath(const QString &basepath,
                                                   const QStringList &targetPathArr)
{
    // Held for the whole switch, so no other caller gets the instance while its lists belong to
    // one base and its path to another.
    QMutexLocker locker(&classLock());
    FilesDownManage *&instance = sharedSlot();
    if (!instance) {
        instance = new FilesDownManage(basepath, targetPathArr);
    } else if (instance->m_basepath != basepath) {
        // Must run before m_basepath changes: it writes the finished list to the path built from
        // the old base, then empties the lists that the two loaders append to.
        instance->cleanLastInfo();
        instance->m_basepath = basepath;
        instance->loadTempfiles();
        instance->loadFinishedfiles();
    }
    // Set again even after loading, because getTempfile takes over the base named in a record.
    // With an unchanged base the lists stay as they are and only the target paths are replaced.
    instance->m_basepath = basepath;
    instance->m_targetPathArray = targetPathArr;
    return instance;
}

// Pointers to the manager or its requests must not be used after this. Emptying the slot makes the
// next shared call build a new instance; with no instance the delete does nothing.
void FilesDownManage::releaseShared()
{
    QMutexLocker locker(&classLock());
    delete sharedSlot();
    sharedSlot() = nullptr;
}

FilesDownManage::FilesDownManage()
{
    setUp();
}

FilesDownManage::FilesDownManage(const QString &basepath, const QStringList &targetPathArr)
    : m_basepath(basepath)
    , m_targetPathArray(targetPathArr)
{
    // The default is stored only when the key is absent, so a limit chosen earlier is kept.
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (!defaults.contains(maxCountKey)) {
        defaults.setObject(QStringLiteral("5"), maxCountKey);
        defaults.synchronize();
    }
    // A snapshot for maxcount(). Scheduling calls maxRequestCount() each time instead, so a
    // changed setting takes effect at the next startLoad without a restart.
    m_maxcount = maxRequestCount();
    m_isFistLoadSound = true;
    setUp();
}

FilesDownManage::~FilesDownManage()
{
    // Requests still listed must not report to a manager that is being destroyed.
    for (FileDownloadRequest *request : std::as_const(m_downinglist)) {
        request->setDelegate(nullptr);
        request->setDownloadProgressDelegate(nullptr);
    }
    delete m_buttonSound;
    delete m_downloadCompleteSound;
}

void FilesDownManage::setUp()
{
    m_count = 0;
    // Without a base there is no folder to read, so the plain instance starts empty. The finished
    // list is read first, while m_basepath is still the given one, since reading a record can
    // replace it.
    if (!m_basepath.isEmpty()) {
        loadFinishedfiles();
        loadTempfiles();
    }
}

qint64 FilesDownManage::maxRequestCount()
{
    // A limit that is no whole number of at least 1 would let nothing run, or everything.
    const qint64 limit
        = QDV::integerValue(platform::UserDefaults::standard().objectForKey(maxCountKey));
    return limit >= 1 ? limit : 5;
}

// Refuses ".." anywhere in the name, so "a..b.mp4" is turned down as well as "../b.mp4". The name
// is appended to folder paths as it stands, so this check has to come before any path is built
// from it.
bool FilesDownManage::isSafeName(const QString &name)
{
    return !name.isEmpty() && !name.contains('/') && !name.contains('\\')
        && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

// Compares whole parts, unlike isSafeName: "a/../b" is refused while "a..b/c" passes. An empty
// path passes too and means the base folder itself.
bool FilesDownManage::isSafeSubPath(const QString &path)
{
    if (path.startsWith('/') || path.contains('\\') || path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split('/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString &part) { return part == QLatin1String(".."); });
}

QString FilesDownManage::finishedListFile() const
{
    return CommonHelper::getDocumentPath() + '/' + m_basepath
        + QStringLiteral("/finishPlist.plist");
}

QString FilesDownManage::subPathOf(const FileModelPtr &file) const
{
    // Each record names its own file's sub-folder, whatever was added last.
    const QString base = QDir::cleanPath(CommonHelper::getDocumentPath() + '/' + m_basepath);
    // With the base "/d/Documents/v", a target "/d/Documents/v/a/b/x.mp4" has the folder
    // "/d/Documents/v/a/b" and gives "a/b".
    const QString folder = QFileInfo(file->targetPath).path();
    if (file->targetPath.isEmpty() || !folder.startsWith(base))
        return m_targetSubPath;
    const QString sub = QDir(base).relativeFilePath(folder);
    // A file directly in the base gives ".", which becomes an empty but non-null string:
    // saveDownloadFile leaves out null values, so a null here would drop the key from the record.
    return sub == QLatin1String(".") ? QString("") : sub;
}

// Builds the record, queues it and lets startLoad choose whether it runs or waits. The record file
// is written on the way, in beginRequest.
void FilesDownManage::downFileUrl(const QString &url, const QString &filename,
                                  const QString &filetarget, const QImage &fileimage)
{
    if (!isSafeName(filename) || !isSafeSubPath(filetarget) || m_basepath.isEmpty()) {
        qCInfo(lcDownload).noquote() << "refused download name" << filename << filetarget;
        return;
    }
    m_targetSubPath = filetarget;
    auto file = std::make_shared<FileModel>();
    file->fileName = filename;
    file->fileURL = url;
    file->time = CommonHelper::dateToString(platform::Clock::instance().currentDateTime());
    file->fileType = QFileInfo(filename).suffix();
    file->targetPath
        = CommonHelper::getTargetPathWithBasepath(m_basepath, filetarget) + '/' + filename;
    file->fileimage = fileimage;
    m_fileImage = fileimage;
    // Both flags are set at first; startLoad clears willDownloading if there is a place, or
    // isDownloading if there is none.
    file->isDownloading = true;
    file->willDownloading = true;
    file->error = false;
    file->isFirstReceived = true;
    file->tempPath = CommonHelper::getTempFolderPathWithBasepath(m_basepath) + '/' + filename;
    // Remembered before the duplicate check, so that after a refusal alertView still knows which
    // download to start again. A target file or an existing record counts as a duplicate, and
    // nothing is queued then.
    m_fileInfo = file;
    if (CommonHelper::isExistFile(file->targetPath)
        || CommonHelper::isExistFile(file->tempPath + QStringLiteral(".plist")))
        return;
    m_filelist.append(file);
    startLoad();
    if (m_VCdelegate)
        m_VCdelegate->allowNextRequest();
}

// Settles the flags in list order, then applies them. With a limit of 2 and A, B and C all meant
// to run, A and B keep their places and C waits; once A is gone, B counts as 1 and the second loop
// promotes C. Records with both flags false are paused and, like failed ones, take no place.
void FilesDownManage::startLoad()
{
    const qint64 limit = maxRequestCount();
    qint64 running = 0;
    for (const FileModelPtr &file : std::as_const(m_filelist)) {
        if (file->error || !file->isDownloading)
            continue;
        file->willDownloading = false;
        if (running < limit) {
            ++running;
        } else {
            file->isDownloading = false;
            file->willDownloading = true;
        }
    }
    if (running < limit) {
        for (const FileModelPtr &file : std::as_const(m_filelist)) {
            if (running >= limit)
                break;
            if (!file->error && !file->isDownloading && file->willDownloading) {
                file->isDownloading = true;
                file->willDownloading = false;
                ++running;
            }
        }
    }
    // Works on a copy because beginRequest calls the delegate, which may change m_filelist during
    // the loop. Waiting and paused files are passed on as well, so they too get a request that can
    // be shown, only not started.
    const QList<FileModelPtr> files = m_filelist;
    for (const FileModelPtr &file : files) {
        if (!file->error)
            beginRequest(file, file->isDownloading);
    }
    m_count = qint32(m_filelist.size());
}

FileDownloadRequest *FilesDownManage::matchingRequest(const FileModelPtr &file) const
{
    // The whole address: two downloads whose addresses end alike are different downloads.
    for (FileDownloadRequest *request : m_downinglist) {
        if (request->url().toString() == file->fileURL)
            return request;
    }
    return nullptr;
}

// Brings the request of one record in line with the decision. A running request with the same
// address is left alone or cancelled; otherwise a fresh request takes the place of the old one. A
// request pointer taken from downinglist() may therefore be discarded at any scheduling step and
// should not be kept.
void FilesDownManage::beginRequest(const FileModelPtr &fileInfo, bool isBeginDown)
{
    for (FileDownloadRequest *request : std::as_const(m_downinglist)) {
        if (request->url().toString() != fileInfo->fileURL || !request->isExecuting())
            continue;
        if (isBeginDown)
            return;
        // The running request may carry another record object for this address, so it gets this
        // one before the delegate is told to redraw it.
        request->setFile(fileInfo);
        request->cancel();
        if (m_downloadDelegate)
            m_downloadDelegate->updateCellProgress(request);
        return;
    }
    saveDownloadFile(fileInfo);
    fileInfo->isFirstReceived = true;
    // Counted from the partial file rather than the record, because the record is not rewritten on
    // each byte report. The first report of the transfer then replaces this count.
    fileInfo->fileReceivedSize = QString::number(sizeOnDisk(fileInfo->tempPath));

    auto *request = new FileDownloadRequest(QUrl(fileInfo->fileURL), this);
    request->setDelegate(this);
    request->setDownloadProgressDelegate(this);
    request->setDownloadDestinationPath(fileInfo->targetPath);
    request->setTemporaryFileDownloadPath(fileInfo->tempPath);
    request->setAllowResumeForFileDownloads(true);
    request->setFile(fileInfo);
    request->setTimeOutSeconds(timeOutSeconds);
    request->setNumberOfTimesToRetryOnTimeout(triesAfterTimeOut);
    request->setKnownTotal(QDV::integerValue(fileInfo->fileSize));
    request->setValidator(fileInfo->validator.toLatin1());
    if (isBeginDown)
        request->startAsynchronous();

    // Looked up before the new request is listed: both have the same address, so with no old one
    // the search would find the new request itself and discard it. Replacing in place keeps the
    // order of the list.
    if (FileDownloadRequest *old = matchingRequest(fileInfo)) {
        m_downinglist.replace(m_downinglist.indexOf(old), request);
        discard(old);
    } else {
        m_downinglist.append(request);
    }
    if (m_downloadDelegate)
        m_downloadDelegate->updateCellProgress(request);
}

// Does not touch m_downinglist: the caller has to take the pointer out or replace it, or the list
// would keep a dangling pointer after the deletion.
void FilesDownManage::discard(FileDownloadRequest *request)
{
    // Whatever it still had to say goes nowhere.
    request->setDelegate(nullptr);
    request->setDownloadProgressDelegate(nullptr);
    request->cancel();
    // Deleted later, not at once, because the call may come from within one of the request's own
    // notifications.
    request->deleteLater();
}

void FilesDownManage::requestStarted(FileDownloadRequest *request)
{
    qCInfo(lcDownload).noquote() << "start download" << request->url().toString();
}

void FilesDownManage::requestReceivedResponseHeaders(FileDownloadRequest *request,
                                                     qint64 contentLength)
{
    const FileModelPtr file = request->file();
    if (!file)
        return;
    // The full size the answer names (its Content-Range total for a part), else its length.
    const qint64 total = request->knownTotal() > 0 ? request->knownTotal() : contentLength;
    const QString size = QString::asprintf("%lld", static_cast<long long>(total));
    if (request->heldAtResponse() == 0) {
        // The file is written again from its first byte: its size and its count start anew.
        file->isFirstReceived = true;
        // A negative total means the length is unknown, and the size known so far is kept.
        if (total >= 0)
            file->fileSize = size;
    } else if (total >= QDV::integerValue(file->fileSize)) {
        // On resuming, the size may only stay or grow. If 1000 bytes are recorded and the answer
        // gives just the 400 still to come, 400 is below 1000 and the full size stays.
        file->fileSize = size;
    }
    // Stored along with the size as soon as the headers arrive, so that a transfer broken off
    // later can be resumed against the same version, even by another process.
    file->validator = QString::fromLatin1(request->validator());
    saveDownloadFile(file);
}

void FilesDownManage::requestDidReceiveBytes(FileDownloadRequest *request, qint64 bytes)
{
    const FileModelPtr file = request->file();
    if (!file)
        return;
    // The first report replaces the count and later ones add to it: 300 and then 50 give "300" and
    // "350".
    if (file->isFirstReceived) {
        file->isFirstReceived = false;
        file->fileReceivedSize = QString::asprintf("%lld", static_cast<long long>(bytes));
    } else {
        file->fileReceivedSize = QString::asprintf(
            "%lld", static_cast<long long>(QDV::integerValue(file->fileReceivedSize) + bytes));
    }
    if (m_downloadDelegate)
        m_downloadDelegate->updateCellProgress(request);
}

// Moves the download from the unfinished to the finished side. The shared record stays alive
// through the local pointer while it leaves the lists.
void FilesDownManage::requestFinished(FileDownloadRequest *request)
{
    const FileModelPtr file = request->file();
    if (!file)
        return;
    playDownloadSound();
    m_finishedlist.append(file);
    const QString record = file->tempPath + QStringLiteral(".plist");
    if (QFile::exists(record))
        QFile::remove(record);
    // Forgotten together with the file, so that a later download of the same name is not taken for
    // already written.
    m_savedRecords.remove(record);
    DowLoadModel row;
    row.programId = file->fileName;
    row.saveToDB();
    // Both removals must precede startLoad: a record still listed with isDownloading set would
    // hold its place and be started again.
    m_filelist.removeAll(file);
    m_downinglist.removeAll(request);
    saveFinishedFile();
    startLoad();
    if (m_downloadDelegate)
        m_downloadDelegate->finishedDownload(request);
    request->setDelegate(nullptr);
    request->setDownloadProgressDelegate(nullptr);
    request->deleteLater();
}

void FilesDownManage::requestFailed(FileDownloadRequest *request)
{
    // A cancelled request is no failure: stopping a download or making it wait must not mark its
    // record with an error.
    if (request->isCancelled())
        return;
    const FileModelPtr file = request->file();
    if (request->isExecuting())
        request->cancel();
    if (file) {
        file->isDownloading = false;
        file->willDownloading = false;
        // Takes the download out of scheduling, as startLoad skips records with an error, until
        // resumeRequest clears the flag.
        file->error = true;
        for (const FileModelPtr &other : std::as_const(m_filelist)) {
            if (other->fileName == file->fileName) {
                other->isDownloading = false;
                other->willDownloading = false;
                other->error = true;
            }
        }
    }
    if (m_downloadDelegate)
        m_downloadDelegate->updateCellProgress(request);
}

// Gives the chosen download a place at once, at the cost of another if none is free. With a limit
// of 2 and A and B running, resuming C sends B back to waiting, and startLoad then cancels B and
// starts C.
void FilesDownManage::resumeRequest(FileDownloadRequest *request)
{
    const FileModelPtr file = request ? request->file() : nullptr;
    if (!file)
        return;
    const qint64 limit = maxRequestCount();
    QList<FileModelPtr> running;
    for (const FileModelPtr &f : std::as_const(m_filelist)) {
        if (f->isDownloading)
            running.append(f);
    }
    if (running.size() == limit && limit >= 1) {
        running.at(limit - 1)->isDownloading = false;
        running.at(limit - 1)->willDownloading = true;
    }
    for (const FileModelPtr &f : std::as_const(m_filelist)) {
        if (f->fileName == file->fileName) {
            f->isDownloading = true;
            f->willDownloading = false;
            f->error = false;
        }
    }
    startLoad();
}

void FilesDownManage::stopRequest(FileDownloadRequest *request)
{
    const FileModelPtr file = request ? request->file() : nullptr;
    if (!file)
        return;
    if (request->isExecuting())
        request->cancel();
    for (const FileModelPtr &f : std::as_const(m_filelist)) {
        if (f->fileName == file->fileName) {
            // With both flags false the download is paused: startLoad neither counts nor promotes
            // it, so only resuming brings it back.
            f->isDownloading = false;
            f->willDownloading = false;
            break;
        }
    }
    const qint64 limit = maxRequestCount();
    const qint64 running = std::count_if(m_filelist.cbegin(), m_filelist.cend(),
                                         [](const FileModelPtr &f) { return f->isDownloading; });
    // The freed place goes to the first waiting download in list order; startLoad then begins it.
    if (running < limit) {
        for (const FileModelPtr &f : std::as_const(m_filelist)) {
            if (!f->isDownloading && f->willDownloading) {
                f->isDownloading = true;
                f->willDownloading = false;
                break;
            }
        }
    }
    startLoad();
}

// Removes an unfinished download for good, with its partial data and record. The request itself is
// deleted later if it was listed, so the caller must not go on using it.
void FilesDownManage::deleteRequest(FileDownloadRequest *request)
{
    const FileModelPtr file = request ? request->file() : nullptr;
    if (!file)
        return;
    // The transfer and its place in the lists go first, so that nothing of it can write
    // into the files removed below, or into a later download of the same name.
    const bool wasRunning = request->isExecuting();
    const bool held = m_downinglist.removeAll(request) > 0;
    if (held)
        discard(request);
    else if (wasRunning)
        request->cancel();
    for (qsizetype i = 0; i < m_filelist.size(); ++i) {
        if (m_filelist.at(i)->fileName == file->fileName) {
            m_filelist.removeAt(i);
            break;
        }
    }
    QFile::remove(file->tempPath);
    QFile::remove(file->tempPath + QStringLiteral(".plist"));
    m_savedRecords.remove(file->tempPath + QStringLiteral(".plist"));
    if (wasRunning)
        startLoad();
    m_count = qint32(m_filelist.size());
}

// The flags are not touched, so startLoad chooses among the same downloads again; paused and
// failed ones stay as they are.
void FilesDownManage::restartAllRquests()
{
    for (FileDownloadRequest *request : std::as_const(m_downinglist)) {
        if (request->isExecuting())
            request->cancel();
    }
    startLoad();
}

void FilesDownManage::clearAllRquests()
{
    // The member list is emptied before the requests are discarded, so it does not hold pointers
    // to requests waiting for deletion.
    const QList<FileDownloadRequest *> requests = m_downinglist;
    m_downinglist.clear();
    for (FileDownloadRequest *request : requests) {
        const FileModelPtr file = request->file();
        discard(request);
        if (file) {
            QFile::remove(file->tempPath);
            QFile::remove(file->tempPath + QStringLiteral(".plist"));
        }
    }
    m_filelist.clear();
    m_savedRecords.clear();
}

// Changes the list in memory only. The downloaded files stay, and the list on disk keeps the
// entries until saveFinishedFile is called.
void FilesDownManage::clearAllFinished()
{
    m_finishedlist.clear();
}

// Matches the shared record and not the name, so the pointer has to come from finishedlist(). The
// file and the written list stay untouched here too.
void FilesDownManage::deleteFinishFile(const FileModelPtr &selectFile)
{
    m_finishedlist.removeAll(selectFile);
}

void FilesDownManage::saveFinishedFile()
{
    if (m_basepath.isEmpty())
        return;
    const QString documents = CommonHelper::getDocumentPath();
    QVariantList entries;
    for (const FileModelPtr &file : std::as_const(m_finishedlist)) {
        PropertyList::Dict entry;
        if (!file->fileName.isNull())
            entry.insert(QStringLiteral("filename"), file->fileName);
        if (!file->time.isNull())
            entry.insert(QStringLiteral("time"), file->time);
        if (!file->fileSize.isNull())
            entry.insert(QStringLiteral("filesize"), file->fileSize);
        if (!file->targetPath.isNull()) {
            // The path is stored without the Documents part, so that it still fits when that
            // folder moves: "/d/Documents/v/x.mp4" becomes "/v/x.mp4", and loading puts the
            // current folder in front.
            const qsizetype at = file->targetPath.lastIndexOf(documents);
            entry.insert(QStringLiteral("filepath"),
                         at < 0 ? file->targetPath : file->targetPath.mid(at + documents.size()));
        }
        const QByteArray png = pngOf(file->fileimage);
        if (!png.isEmpty())
            entry.insert(QStringLiteral("fileimage"), png);
        entries.append(QVariant::fromValue(entry));
    }
    if (!PropertyList::write(finishedListFile(), entries))
        qCInfo(lcDownload, "write plist fail");
}

// Appends without looking for duplicates, so m_finishedlist must be empty before the call or its
// entries appear twice.
void FilesDownManage::loadFinishedfiles()
{
    const QString path = finishedListFile();
    if (!QFile::exists(path))
        return;
    const QVariant list = PropertyList::read(path);
    bool damaged = list.typeId() != QMetaType::QVariantList;
    const QString documents = CommonHelper::getDocumentPath();
    for (const QVariant &item : list.toList()) {
        if (item.typeId() != QMetaType::QVariantMap) {
            // An entry that is no dictionary is dropped, while one whose picture cannot be decoded
            // is kept without it. Either way the list is written anew at the end.
            damaged = true;
            continue;
        }
        const QVariantMap entry = item.toMap();
        auto file = std::make_shared<FileModel>();
        file->fileName = entry.value(QStringLiteral("filename")).toString();
        file->fileType = QFileInfo(file->fileName).suffix();
        file->fileSize = entry.value(QStringLiteral("filesize")).toString();
        file->targetPath = documents + entry.value(QStringLiteral("filepath")).toString();
        file->time = entry.value(QStringLiteral("time")).toString();
        const QByteArray png = entry.value(QStringLiteral("fileimage")).toByteArray();
        if (!png.isEmpty()) {
            file->fileimage = QImage::fromData(png, "PNG");
            damaged = damaged || file->fileimage.isNull();
        }
        m_finishedlist.append(file);
    }
    // A list that could not be read whole is written again from what could.
    if (damaged)
        saveFinishedFile();
}

void FilesDownManage::loadTempfiles()
{
    const QString temp = CommonHelper::getTempFolderPathWithBasepath(m_basepath);
    const QFileInfoList entries
        = QDir(temp).entryInfoList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name);
    QList<FileModelPtr> loaded;
    for (const QFileInfo &entry : entries) {
        // Qt's name filters ignore case by default, so a file ending in ".PLIST" gets this far and
        // is dropped here.
        if (entry.suffix() != QLatin1String("plist"))
            continue;
        if (FileModelPtr file = getTempfile(entry.absoluteFilePath()))
            loaded.append(file);
    }
    // Sorted by the time of adding, so that earlier downloads come first in the list and therefore
    // for free places. They come back paused: startLoad builds their requests but starts none of
    // them.
    m_filelist.append(sortbyTime(loaded));
    startLoad();
}

// Rebuilds one unfinished download from its record, repairing what it can. It also changes
// m_basepath and m_targetSubPath, and returns null only if neither the record nor its file name
// yields a usable name.
FileModelPtr FilesDownManage::getTempfile(const QString &path)
{
    const QVariant read = PropertyList::read(path);
    const QVariantMap record = read.toMap();
    bool damaged = read.typeId() != QMetaType::QVariantMap;
    const QString temp = QFileInfo(path).absolutePath();
    // The record's own file name names its partial data when the record cannot say.
    const QString ownName = QFileInfo(path).completeBaseName();
    auto file = std::make_shared<FileModel>();
    QString name = record.value(QStringLiteral("filename")).toString();
    if (!isSafeName(name)) {
        damaged = true;
        name = ownName;
    }
    if (!isSafeName(name))
        return nullptr;
    file->fileName = name;
    file->fileType = QFileInfo(name).suffix();
    file->fileURL = record.value(QStringLiteral("fileurl")).toString();
    file->fileSize = record.value(QStringLiteral("filesize")).toString();
    file->fileReceivedSize = record.value(QStringLiteral("filerecievesize")).toString();
    file->time = record.value(QStringLiteral("time")).toString();
    file->validator = record.value(QStringLiteral("validator")).toString();
    const QByteArray png = record.value(QStringLiteral("fileimage")).toByteArray();
    if (!png.isEmpty()) {
        file->fileimage = QImage::fromData(png, "PNG");
        damaged = damaged || file->fileimage.isNull();
    }
    const QString base = record.value(QStringLiteral("basepath")).toString();
    // An empty or unusable base in the record leaves the current one in force; an unusable one
    // also marks the record as damaged.
    if (!base.isEmpty() && isSafeSubPath(base))
        m_basepath = base;
    const QString sub = record.value(QStringLiteral("tarpath")).toString();
    m_targetSubPath = isSafeSubPath(sub) ? sub : QString("");
    damaged = damaged || !isSafeSubPath(sub) || (!base.isEmpty() && !isSafeSubPath(base));
    file->targetPath
        = CommonHelper::getTargetPathWithBasepath(m_basepath, m_targetSubPath) + '/' + name;
    file->tempPath = temp + '/' + name;
    file->isDownloading = false;
    file->willDownloading = false;
    file->error = false;
    // Overrides the count read above, since the partial file may have grown after the record was
    // last written.
    file->fileReceivedSize = QString::number(sizeOnDisk(file->tempPath));
    // Written back only now, when the paths are set: saveDownloadFile needs tempPath for the
    // record's place and targetPath for the sub-folder.
    if (damaged)
        saveDownloadFile(file);
    return file;
}

// Writes the record next to the partial file, but only if something in it changed. The values are
// gathered twice, as the dictionary to write and as "key=value" texts to compare with the last
// write.
void FilesDownManage::saveDownloadFile(const FileModelPtr &fileinfo)
{
    if (!fileinfo || !isSafeName(fileinfo->fileName) || fileinfo->tempPath.isEmpty())
        return;
    PropertyList::Dict record;
    QStringList fields;
    auto put = [&record, &fields](const char *key, const QString &value) {
        if (value.isNull())
            return;
        record.insert(QString::fromLatin1(key), value);
        fields << QString::fromLatin1(key) + '=' + value;
    };
    put("filename", fileinfo->fileName);
    put("fileurl", fileinfo->fileURL);
    put("time", fileinfo->time);
    put("basepath", m_basepath);
    put("tarpath", subPathOf(fileinfo));
    put("filesize", fileinfo->fileSize);
    put("filerecievesize", fileinfo->fileReceivedSize);
    if (!fileinfo->validator.isEmpty())
        fields << QStringLiteral("validator=") + fileinfo->validator;
    // The picture is known by its image's key: it is encoded only for a record that is
    // written, and the record only when something in it changed.
    const qint64 imageKey = fileinfo->fileimage.isNull() ? 0 : fileinfo->fileimage.cacheKey();
    const QString path = fileinfo->tempPath + QStringLiteral(".plist");
    // An unknown path gets a fresh entry with written false, so the first save of a record goes to
    // disk.
    SavedRecord &saved = m_savedRecords[path];
    // The file must also still exist; a record removed from outside is written again even if
    // nothing changed.
    if (saved.written && saved.imageKey == imageKey && saved.fields == fields
        && QFile::exists(path))
        return;
    const QByteArray png = pngOf(fileinfo->fileimage);
    if (!png.isEmpty())
        record.insert(QStringLiteral("fileimage"), png);
    if (!fileinfo->validator.isEmpty())
        record.insert(QStringLiteral("validator"), fileinfo->validator);
    // Cleared before the attempt and set only after the commit, so a failed write is tried again
    // at the next save.
    saved.written = false;
    const QByteArray xml = PropertyList::toXml(QVariant::fromValue(record));
    // QSaveFile replaces the target only on commit, so a write that breaks off leaves the previous
    // record whole.
    QSaveFile file(path);
    if (xml.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()
        || !file.commit()) {
        qCInfo(lcDownload, "write plist fail");
        return;
    }
    saved.written = true;
    saved.imageKey = imageKey;
    saved.fields = fields;
}

// Leaves a base without deleting anything on disk: partial data and records stay, so returning to
// that base finds the downloads again.
void FilesDownManage::cleanLastInfo()
{
    for (FileDownloadRequest *request : std::as_const(m_downinglist)) {
        if (request->isExecuting())
            request->cancel();
    }
    // Needs the old m_basepath and the full list, so it comes before the lists are cleared and
    // before the caller sets the new base.
    saveFinishedFile();
    for (FileDownloadRequest *request : std::as_const(m_downinglist))
        discard(request);
    m_downinglist.clear();
    m_finishedlist.clear();
    m_filelist.clear();
    m_savedRecords.clear();
}

QList<FileModelPtr> FilesDownManage::sortbyTime(const QList<FileModelPtr> &array)
{
    QList<FileModelPtr> sorted = array;
    // A stable sort, because the times go down to seconds only; downloads added within the same
    // second keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FileModelPtr &a, const FileModelPtr &b) {
                         return CommonHelper::makeDate(a->time) < CommonHelper::makeDate(b->time);
                     });
    return sorted;
}

QList<FileDownloadRequest *>
FilesDownManage::sortRequestArrbyTime(const QList<FileDownloadRequest *> &array)
{
    QList<FileDownloadRequest *> sorted = array;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](FileDownloadRequest *a, FileDownloadRequest *b) {
                         const QString ta = a->file() ? a->file()->time : QString();
                         const QString tb = b->file() ? b->file()->time : QString();
                         return CommonHelper::makeDate(ta) < CommonHelper::makeDate(tb);
                     });
    return sorted;
}

// Takes the player by reference so that the one made on first use stays in the member and is
// reused; the destructor deletes it.
void FilesDownManage::playSound(platform::AudioPlayer *&player, bool complete)
{
    const QVariant setting = platform::UserDefaults::standard().objectForKey(soundKey);
    if (!QDV::boolValue(setting))
        return;
    if (!player) {
        player = platform::AudioPlayer::createWithData(complete ? tones({880, 1320}, 120)
                                                                : tones({1500}, 40));
        if (!player)
            return;
    }
    // A setting that counts as true but is not the text "YES" still plays, at volume zero.
    if (setting.toString() != QLatin1String("YES"))
        player->setVolume(0.0f);
    else if (!m_isFistLoadSound)
        player->setVolume(1.0f);
    player->play();
}

void FilesDownManage::playDownloadSound()
{
    playSound(m_downloadCompleteSound, true);
}

void FilesDownManage::playButtonSound()
{
    playSound(m_buttonSound, false);
}

// Starts the download in m_fileInfo afresh on button 1, first removing what stands in its way: the
// finished file if there is one, else the unfinished transfer with its record and partial data.
void FilesDownManage::alertView(QObject *alertView, int buttonIndex)
{
    Q_UNUSED(alertView)
    const FileModelPtr info = m_fileInfo;
    if (buttonIndex == 1 && info) {
        if (CommonHelper::isExistFile(info->targetPath)) {
            QFile::remove(info->targetPath);
        } else {
            const auto same = std::find_if(
                m_downinglist.cbegin(), m_downinglist.cend(), [&info](FileDownloadRequest *r) {
                    return r->file() && r->file()->fileName == info->fileName;
                });
            if (same != m_downinglist.cend()) {
                // The pointer is copied out first, because removeAll invalidates the iterator. The
                // request is discarded before its files are removed, so it cannot write to them
                // again.
                FileDownloadRequest *request = *same;
                m_downinglist.removeAll(request);
                discard(request);
            }
            for (qsizetype i = 0; i < m_filelist.size(); ++i) {
                if (m_filelist.at(i)->fileName == info->fileName) {
                    m_filelist.removeAt(i);
                    break;
                }
            }
            const QString record = info->tempPath + QStringLiteral(".plist");
            if (QFile::exists(record) && !QFile::remove(record))
                qCInfo(lcDownload).noquote() << QStringLiteral("删除文件出错:%1").arg(record);
            if (QFile::exists(info->tempPath) && !QFile::remove(info->tempPath))
                qCInfo(lcDownload).noquote()
                    << QStringLiteral("删除临时文件出错:%1").arg(info->tempPath);
        }
        info->fileReceivedSize = CommonHelper::getFileSizeString(QStringLiteral("0"));
        // The record still carries the flags from downFileUrl unless they were changed since, so
        // startLoad gives it a place or lets it wait like a new download.
        m_filelist.append(info);
        startLoad();
    }
    // Told whichever button was pressed, so the delegate can go on after a refusal as well.
    if (m_VCdelegate)
        m_VCdelegate->allowNextRequest();
}
