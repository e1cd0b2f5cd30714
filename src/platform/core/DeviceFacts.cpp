/*
 * Answers questions about the device from stored values that can be overridden, and from the
 * system where nothing was set. One mutex guards the stored values; each accessor holds it
 * briefly, and the derived answers (phone family, network text, model name) are worked out from
 * those values on every call, so a changed value shows at once. The network is the one fact not
 * stored by default: it is asked of Qt each time unless codes were set.
 */
#include "DeviceFacts.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkInformation>
#include <QThread>
#include <sys/utsname.h>

namespace platform {

namespace {

// Asks uname() for the hardware name; a failed call gives the null text, which deviceModel() then
// reports as "?unrecognized?".
QString systemMachine()
{
    utsname name {};
    if (uname(&name) != 0)
        return QString();
    return QString::fromLocal8Bit(name.machine);
}

// The system's network information, loaded once on the GUI thread; null where the machine
// offers no backend.
QNetworkInformation *systemNetwork()
{
    // Set only when a load is really attempted. A call before the application object exists, or
    // from another thread, leaves it false, so a later call on the GUI thread can still load the
    // backend. Until then instance() returns null.
    static bool tried = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (!tried && app && QThread::currentThread() == app->thread()) {
        tried = true;
        QNetworkInformation::loadDefaultBackend();
    }
    return QNetworkInformation::instance();
}

} // namespace

DeviceFacts &DeviceFacts::instance()
{
    static DeviceFacts facts;
    return facts;
}

DeviceFacts::DeviceFacts()
{
    // The constructor and reset() share one set of defaults, so a reset object equals a new one.
    reset();
}

void DeviceFacts::reset()
{
    QMutexLocker lock(&m_mutex);
    m_shortVersion.clear();
    m_kind = InterfaceKind::Phone;
    m_screen = QSize(375, 667);
    // Without a stored list, networkTypeCodes() follows the system again.
    m_networkCodes.reset();
    m_machine = systemMachine();
}

QString DeviceFacts::shortVersion() const
{
    QMutexLocker lock(&m_mutex);
    // Null, not empty, marks "not set": an empty but non-null version is returned as it is, while
    // setting a null one brings the default back.
    if (!m_shortVersion.isNull())
        return m_shortVersion;
    const QString app = QCoreApplication::applicationVersion();
    return app.isEmpty() ? QStringLiteral("1.0") : app;
}

void DeviceFacts::setShortVersion(const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_shortVersion = version;
}

DeviceFacts::InterfaceKind DeviceFacts::interfaceKind() const
{
    QMutexLocker lock(&m_mutex);
    return m_kind;
}

void DeviceFacts::setInterfaceKind(InterfaceKind kind)
{
    QMutexLocker lock(&m_mutex);
    m_kind = kind;
}

QSize DeviceFacts::screenSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_screen;
}

void DeviceFacts::setScreenSize(const QSize &size)
{
    QMutexLocker lock(&m_mutex);
    m_screen = size;
}

QString DeviceFacts::phoneFamily() const
{
    QMutexLocker lock(&m_mutex);
    // A device that cannot tell its kind counts as a phone.
    if (m_kind == InterfaceKind::Tablet)
        return QString(QLatin1String(""));
    // The larger side makes the answer independent of rotation: 375 x 667 and 667 x 375 both give
    // the 667 family. Below 568 one family covers everything, so 320 x 480 lands there; above that
    // only exact sizes match, and 600 or 812 give the empty text.
    const int longer = qMax(m_screen.width(), m_screen.height());
    if (longer < 568)
        return QString::fromUtf8("IPhone 4系列");
    if (longer == 568)
        return QString::fromUtf8("IPhone 5系列");
    if (longer == 667)
        return QString::fromUtf8("IPhone 6系列");
    if (longer == 736)
        return QString::fromUtf8("IPhone 6p系列");
    return QString(QLatin1String(""));
}

QList<int> DeviceFacts::networkTypeCodes() const
{
    {
        // The lock covers only the stored list and is released before the system is asked.
        QMutexLocker lock(&m_mutex);
        if (m_networkCodes)
            return *m_networkCodes;
    }
    const QNetworkInformation *network = systemNetwork();
    // With no network information the code is 5, which networkState() shows as "wifi".
    if (!network)
        return {networkTypeCode(false, false)};
    return {networkTypeCode(
        network->reachability() == QNetworkInformation::Reachability::Disconnected,
        network->transportMedium() == QNetworkInformation::TransportMedium::Cellular)};
}

int DeviceFacts::networkTypeCode(bool disconnected, bool cellular)
{
    if (disconnected)
        return 0;
    return cellular ? 3 : 5;
}

void DeviceFacts::setNetworkTypeCodes(const QList<int> &codes)
{
    QMutexLocker lock(&m_mutex);
    // An empty list also counts as set: networkTypeCodes() then returns no items instead of asking
    // the system, and networkState() gives the empty text.
    m_networkCodes = codes;
}

QString DeviceFacts::networkState() const
{
    QString state(QLatin1String(""));
    // The last code with a text wins: {1, 3} gives "4G", and {3, 9} also gives "4G" because 9 has
    // no text and changes nothing.
    for (const int code : networkTypeCodes()) {
        switch (code) {
        case 0:
            state = QString::fromUtf8("无网络");
            break;
        case 1:
            state = QStringLiteral("2G");
            break;
        case 2:
            state = QStringLiteral("3G");
            break;
        case 3:
            state = QStringLiteral("4G");
            break;
        case 5:
            state = QStringLiteral("wifi");
            break;
        default: // codes without a text leave the earlier answer
            break;
        }
    }
    return state;
}

QString DeviceFacts::machineIdentifier() const
{
    QMutexLocker lock(&m_mutex);
    return m_machine;
}

void DeviceFacts::setMachineIdentifier(const QString &identifier)
{
    QMutexLocker lock(&m_mutex);
    m_machine = identifier;
}

QString DeviceFacts::deviceModel() const
{
    return modelNameForMachine(machineIdentifier());
}

QString DeviceFacts::modelNameForMachine(const QString &identifier)
{
    // Built once, on the first call, and constant from then on, so lookups need no lock.
    static const QHash<QString, QString> models = [] {
        QHash<QString, QString> m;
        // Several identifiers may share one name. Matching is exact and case-sensitive, so each
        // variant needs its own entry; a later insert of the same identifier would replace the
        // earlier name.
        const auto add = [&m](std::initializer_list<const char *> ids, const char *name) {
            for (const char *id : ids)
                m.insert(QString::fromLatin1(id), QString::fromLatin1(name));
        };
        add({"i386", "x86_64"}, "Simulator");
        add({"iPod1,1"}, "iPod1");
        add({"iPod2,1"}, "iPod2");
        add({"iPod3,1"}, "iPod3");
        add({"iPod4,1"}, "iPod4");
        add({"iPod5,1"}, "iPod5");
        add({"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad2");
        add({"iPad2,5", "iPad2,6", "iPad2,7"}, "iPad Mini 1");
        add({"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4");
        add({"iPhone4,1"}, "iPhone 4S");
        add({"iPhone5,1", "iPhone5,2"}, "iPhone 5");
        add({"iPhone5,3", "iPhone5,4"}, "iPhone 5C");
        add({"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad3");
        add({"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad4");
        add({"iPhone6,1", "iPhone6,2"}, "iPhone 5S");
        add({"iPad4,1"}, "iPad Air 1");
        add({"iPad4,2"}, "iPad Mini 3");
        add({"iPad4,4", "iPad4,5", "iPad4,6"}, "iPad Mini 2");
        add({"iPad4,7", "iPad4,8", "iPad4,9"}, "iPad Mini 3");
        add({"iPhone7,1"}, "iPhone 6 Plus");
        add({"iPhone7,2"}, "iPhone 6");
        add({"iPhone8,1"}, "iPhone 6S");
        add({"iPhone8,2"}, "iPhone 6S Plus");
        return m;
    }();
    return models.value(identifier, QStringLiteral("?unrecognized?"));
}

} // namespace platform
