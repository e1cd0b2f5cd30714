#pragma once

#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <optional>

namespace platform {

// What the application knows about the device it runs on: its version, the kind and size of
// its screen, its machine identifier and the data-network items of its status display. On
// the desktop these are stand-ins with sensible defaults; tests set them.
class DeviceFacts
{
public:
    enum class InterfaceKind { Unknown, Phone, Tablet };

    static DeviceFacts &instance();

    // The short version text; by default the application's version (or "1.0").
    QString shortVersion() const;
    void setShortVersion(const QString &version);

    InterfaceKind interfaceKind() const;
    void setInterfaceKind(InterfaceKind kind);
    // The main screen's size in points; by default the phone window, 375 x 667.
    QSize screenSize() const;
    void setScreenSize(const QSize &size);

    // "IPhone 4系列" ... "IPhone 6p系列" from the screen's larger side, or the empty text.
    QString phoneFamily() const;

    // The network type codes of the status display's data-network items, in their order.
    // By default one item that follows the system's network information (see below); a test
    // sets the items it wants, until reset().
    QList<int> networkTypeCodes() const;
    void setNetworkTypeCodes(const QList<int> &codes);
    // The code of the one item for the system's network: 0 when disconnected, 3 over a
    // cellular network, otherwise (wired, wireless, or nothing known) 5.
    static int networkTypeCode(bool disconnected, bool cellular);
    // "无网络", "2G", "3G", "4G", "wifi" or the empty text.
    QString networkState() const;

    // The operating system's machine identifier (uname's "machine") unless set.
    QString machineIdentifier() const;
    void setMachineIdentifier(const QString &identifier);
    // The model name for the machine identifier, or "?unrecognized?".
    QString deviceModel() const;
    static QString modelNameForMachine(const QString &identifier);

    // Back to the defaults (tests).
    void reset();

private:
    DeviceFacts();

    mutable QMutex m_mutex;
    QString m_shortVersion;
    InterfaceKind m_kind = InterfaceKind::Phone;
    QSize m_screen;
    std::optional<QList<int>> m_networkCodes;
    QString m_machine;
};

} // namespace platform
