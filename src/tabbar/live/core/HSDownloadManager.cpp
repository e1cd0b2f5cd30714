/*
 * Keeps one resumable transfer per address and ties it to a record that holds the caller's blocks.
 * A download call either reports a finished file, toggles the transfer that exists, or registers a
 * new one and starts it; the transfer's signals then come back by identifier to update the lists
 * on disk and call the blocks. Completion is judged from disk, by comparing the file's size with
 * the listed full size, so it holds across process restarts. The task, identifier and record
 * tables have to change together, since lookups go from address to identifier to record.
 */
#include "HSDownloadManager.h"

#include "DownloadLog.h"
#include "ResumableTransfer.h"

#include "common/Hash.h"
#include "common/PropertyList.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

HSDownloadManager &HSDownloadManager::sharedInstance()
{
    // Made once; it lives for the whole process.
    static HSDownloadManager *instance = new HSDownloadManager;
    return *instance;
}

HSDownloadManager::HSDownloadManager()
{
    setRandomSource(nullptr);
}

HSDownloadManager::~HSDownloadManager() = default;

// The key depends on the exact text of the address, so two spellings of one resource, such as a
// different query order, get separate files and transfers.
QString HSDownloadManager::keyOf(const QString &url)
{
    return Hash::md5String(url);
}

QString HSDownloadManager::cacheDirectory()
{
    return platform::Paths::caches() + QStringLiteral("/HSCache");
}

QString HSDownloadManager::fileOf(const QString &url)
{
    return cacheDirectory() + '/' + keyOf(url);
}

// Both lists lie inside the cache folder, so removing that folder clears them along with the files
// they describe.
QString HSDownloadManager::totalLengthFile()
{
    return cacheDirectory() + QStringLiteral("/totalLength.plist");
}

QString HSDownloadManager::validatorFile()
{
    return cacheDirectory() + QStringLiteral("/validators.plist");
}

QByteArray HSDownloadManager::fileValidator(const QString &url) const
{
    return PropertyList::read(validatorFile()).toMap().value(keyOf(url)).toString().toLatin1();
}

void HSDownloadManager::writeValidator(const QString &url, const QByteArray &validator)
{
    QVariantMap list = PropertyList::read(validatorFile()).toMap();
    const QString key = keyOf(url);
    // An unchanged value costs no write. A missing key reads as empty, so clearing an entry that
    // does not exist ends here too.
    if (list.value(key).toString().toLatin1() == validator
        && (list.contains(key) || validator.isEmpty()))
        return;
    if (validator.isEmpty())
        list.remove(key);
    else
        list.insert(key, QString::fromLatin1(validator));
    // The whole list is rewritten from the copy read above, which keeps the entries of other
    // addresses.
    PropertyList::write(validatorFile(), list);
}

void HSDownloadManager::setRandomSource(std::function<quint32()> source)
{
    // A null source is replaced here because calling an empty std::function throws, and
    // drawIdentifier() calls m_random unchecked.
    m_random = source ? std::move(source) : [] {
        return QRandomGenerator::global()->generate();
    };
}

quint32 HSDownloadManager::taskIdentifier(const QString &url) const
{
    return m_identifiers.value(keyOf(url), 0);
}

qint64 HSDownloadManager::fileTotalLength(const QString &url) const
{
    return PropertyList::read(totalLengthFile()).toMap().value(keyOf(url)).toLongLong();
}

double HSDownloadManager::progress(const QString &url) const
{
    const qint64 total = fileTotalLength(url);
    if (total == 0)
        return 0.0;
    const QFileInfo info(fileOf(url));
    return double(info.exists() ? info.size() : 0) / double(total);
}

bool HSDownloadManager::isCompletion(const QString &url) const
{
    const qint64 total = fileTotalLength(url);
    const QFileInfo info(fileOf(url));
    // A total of 0 stands for an unknown size, so a file without a list entry never counts as
    // complete.
    return total != 0 && info.exists() && info.size() == total;
}

void HSDownloadManager::download(const QString &url, HSSessionModel::ProgressBlock progressBlock,
                                 HSSessionModel::StateBlock stateBlock)
{
    if (url.isEmpty())
        return;
    if (isCompletion(url)) {
        if (stateBlock)
            stateBlock(DownloadStateCompleted);
        qCInfo(lcDownload, "----该资源已下载完成");
        return;
    }
    // An existing transfer is toggled between running and paused. The blocks passed with this call
    // are dropped; the record keeps those of the call that created it.
    if (getTask(url)) {
        handle(url);
        return;
    }

    createCacheDirectory();
    const QString key = keyOf(url);
    auto *transfer = new ResumableTransfer(QUrl(url), fileOf(url), this);
    transfer->setInactivityTimeout(inactivitySeconds * 1000);
    // The size and version saved by an earlier answer let the new transfer notice that the
    // server's file has changed since the stored bytes were written.
    transfer->setKnownTotal(fileTotalLength(url));
    transfer->setValidator(fileValidator(url));
    const quint32 identifier = drawIdentifier();
    // The signals carry the identifier rather than a pointer to the record, because records can
    // move when the hash changes. Once forget() has removed a record, its handler finds none and
    // returns.
    connect(transfer, &ResumableTransfer::responded, this,
            [this, identifier](qint64, qint64 expected) { responded(identifier, expected); });
    connect(transfer, &ResumableTransfer::received, this,
            [this, identifier] { received(identifier); });
    connect(transfer, &ResumableTransfer::finished, this,
            [this, identifier](ResumableTransfer::Failure failure) {
                completed(identifier, failure != ResumableTransfer::Failure::None);
            });
    m_tasks.insert(key, transfer);
    m_identifiers.insert(key, identifier);
    HSSessionModel model;
    model.stream = transfer;
    model.url = url;
    model.progressBlock = std::move(progressBlock);
    model.stateBlock = std::move(stateBlock);
    m_sessionModels.insert(QString::number(identifier), model);
    // The tables are filled first because start() looks up both the transfer and its record by
    // address.
    start(url);
}

quint32 HSDownloadManager::drawIdentifier()
{
    for (;;) {
        const quint32 r1 = m_random();
        const quint32 r2 = m_random();
        const quint32 r3 = m_random();
        // The divisor lies between 0 and 19998. With draws of 100, 20007 and 30005 it is 7 + 5 =
        // 12, and the identifier is 100 % 12 = 4. A divisor of 0 would make the remainder
        // undefined, so the first draw is then used as it is.
        const quint32 divisor = r2 % 10000u + r3 % 10000u;
        const quint32 id = divisor == 0 ? r1 : r1 % divisor;
        // Two live transfers with one identifier would share one record: draw again.
        if (!m_sessionModels.contains(QString::number(id)))
            return id;
    }
}

void HSDownloadManager::handle(const QString &url)
{
    ResumableTransfer *task = getTask(url);
    if (!task)
        return;
    if (!task->isRunning())
        start(url);
    else
        pause(url);
}

void HSDownloadManager::start(const QString &url)
{
    ResumableTransfer *task = getTask(url);
    if (!task)
        return;
    task->start();
    if (HSSessionModel *model = getSessionModel(taskIdentifier(url)); model && model->stateBlock)
        model->stateBlock(DownloadStateStart);
}

void HSDownloadManager::pause(const QString &url)
{
    ResumableTransfer *task = getTask(url);
    if (!task)
        return;
    // Only the request ends. The transfer, its identifier and its blocks stay registered, so the
    // next start() continues from the size on disk.
    task->stop();
    if (HSSessionModel *model = getSessionModel(taskIdentifier(url)); model && model->stateBlock)
        model->stateBlock(DownloadStateSuspended);
}

ResumableTransfer *HSDownloadManager::getTask(const QString &url) const
{
    return m_tasks.value(keyOf(url), nullptr);
}

// The pointer leads into the hash and is good only until a record is inserted or removed.
HSSessionModel *HSDownloadManager::getSessionModel(quint32 identifier)
{
    const auto it = m_sessionModels.find(QString::number(identifier));
    return it == m_sessionModels.end() ? nullptr : &it.value();
}

void HSDownloadManager::createCacheDirectory()
{
    QDir().mkpath(cacheDirectory());
}

void HSDownloadManager::writeTotalLength(const QString &url, qint64 length)
{
    QVariantMap list = PropertyList::read(totalLengthFile()).toMap();
    // A negative length means the answer named none. Removing the entry makes fileTotalLength()
    // return 0, the value for unknown.
    if (length >= 0)
        list.insert(keyOf(url), length);
    else
        list.remove(keyOf(url));
    PropertyList::write(totalLengthFile(), list);
}

void HSDownloadManager::responded(quint32 identifier, qint64 expected)
{
    HSSessionModel *model = getSessionModel(identifier);
    if (!model)
        return;
    // An answer without a length leaves the size unknown until a clean end; an entry of
    // an earlier answer would no longer be true.
    model->totalLength = expected >= 0 ? expected : 0;
    writeTotalLength(model->url, expected);
    // The transfer settles its validator before it emits responded, so this saves the version the
    // stored bytes now belong to.
    if (model->stream)
        writeValidator(model->url, model->stream->validator());
}

void HSDownloadManager::received(quint32 identifier)
{
    HSSessionModel *model = getSessionModel(identifier);
    if (!model || !model->progressBlock)
        return;
    const QFileInfo info(fileOf(model->url));
    const qint64 stored = info.exists() ? info.size() : 0;
    // The stored size includes bytes from earlier runs: 300 bytes on disk of 1200 give 0.25, even
    // if this run brought only 100. An unknown length gives 0.
    const double progress = model->totalLength > 0 ? double(stored) / model->totalLength : 0.0;
    model->progressBlock(stored, model->totalLength, progress);
}

void HSDownloadManager::completed(quint32 identifier, bool failed)
{
    HSSessionModel *model = getSessionModel(identifier);
    if (!model)
        return;
    // A copy is needed because forget() below removes the record, and its address and blocks are
    // still used after that.
    const HSSessionModel ended = *model;
    if (!failed && ended.totalLength == 0) {
        // The clean end of an answer without a length: what is stored is the whole file.
        const QFileInfo info(fileOf(ended.url));
        writeTotalLength(ended.url, info.exists() ? info.size() : 0);
    }
    // Forgetting comes before the blocks run, so a block that calls download() again gets a new
    // transfer instead of toggling the ended one.
    forget(ended.url);
    // The disk is asked before the failure flag: a transfer that failed although the file has its
    // full listed size is reported as completed.
    if (isCompletion(ended.url)) {
        if (ended.stateBlock)
            ended.stateBlock(DownloadStateCompleted);
    } else if (failed) {
        if (ended.stateBlock)
            ended.stateBlock(DownloadStateFailed);
    }
}

void HSDownloadManager::forget(const QString &url)
{
    const QString key = keyOf(url);
    // An address without a transfer has no record; 0 may be another transfer's identifier.
    const auto it = m_identifiers.constFind(key);
    if (it != m_identifiers.constEnd()) {
        m_sessionModels.remove(QString::number(it.value()));
        m_identifiers.erase(it);
    }
    if (ResumableTransfer *task = m_tasks.take(key)) {
        task->disconnect(this);
        task->stop();
        // This can run inside the transfer's own finished signal, so the object is deleted later,
        // from the event loop.
        task->deleteLater();
    }
}

void HSDownloadManager::deleteFile(const QString &url)
{
    // The transfer goes first, so nothing of it can write into the file or list afterwards.
    forget(url);
    const QString path = fileOf(url);
    if (!QFile::exists(path))
        return;
    QFile::remove(path);
    if (QFile::exists(totalLengthFile())) {
        QVariantMap list = PropertyList::read(totalLengthFile()).toMap();
        list.remove(keyOf(url));
        PropertyList::write(totalLengthFile(), list);
    }
    // An empty validator removes the entry.
    if (QFile::exists(validatorFile()))
        writeValidator(url, {});
}

void HSDownloadManager::deleteAllFile()
{
    if (!QDir(cacheDirectory()).exists())
        return;
    // The keys are copied because take() changes the hash during the loop.
    const QStringList keys = m_tasks.keys();
    for (const QString &key : keys) {
        ResumableTransfer *task = m_tasks.take(key);
        task->disconnect(this);
        task->stop();
        task->deleteLater();
    }
    m_tasks.clear();
    m_identifiers.clear();
    m_sessionModels.clear();
    // The folder goes last, after stop() has closed the files in it. No state block is called for
    // the downloads ended here.
    QDir(cacheDirectory()).removeRecursively();
}
