/*
 * Collects the merchant's values from the environment or, when none of its variables is set, from
 * a JSON file. The two sources are not mixed, and a source that fails leaves the fields empty,
 * which callers notice through hasMerchant(). Nothing is cached, so each load() reads its source
 * again.
 */
#include "PaymentConfig.h"

#include "PaymentLog.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Variable
{
    const char *name;
    QString PaymentConfig::*field;
};

const Variable variables[] = {
    {"VELMORA_PAY_PARTNER", &PaymentConfig::partner},
    {"VELMORA_PAY_SELLER", &PaymentConfig::seller},
    {"VELMORA_PAY_NOTIFY", &PaymentConfig::notifyBase},
    {"VELMORA_PAY_SHOW", &PaymentConfig::showUrl},
    {"VELMORA_PAY_KEY", &PaymentConfig::privateKey},
};

// Matched with `variables` by index: load() walks both arrays with one counter, so they must keep
// the same length and order.
const char *const fileKeys[] = {"partner", "seller", "notify", "show", "key"};

} // namespace

QString PaymentConfig::filePath()
{
    return QDir(platform::Paths::preferences()).filePath(QStringLiteral("merchant.json"));
}

PaymentConfig PaymentConfig::load()
{
    PaymentConfig config;
    bool fromEnvironment = false;
    for (const Variable &v : variables) {
        if (qEnvironmentVariableIsSet(v.name)) {
            config.*(v.field) = qEnvironmentVariable(v.name);
            fromEnvironment = true;
        }
    }
    // One variable is enough to shut out the file: with only the partner set, the seller stays
    // empty and hasMerchant() is false.
    if (fromEnvironment)
        return config;

    QFile file(filePath());
    if (!file.exists())
        return config;
    // The file holds the merchant's private key: one that other accounts can read has leaked
    // already, and signing with it would hide that.
    const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::ReadOther
        | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (file.permissions() & open) {
        qCWarning(lcPayment).noquote()
            << QStringLiteral("%1 is readable by other accounts; it is ignored (install -m 600)")
                   .arg(filePath());
        return config;
    }
    if (!file.open(QIODevice::ReadOnly))
        return config;
    // Malformed JSON gives an empty object, and a missing or non-text value an empty string, so
    // neither needs its own error path.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (std::size_t i = 0; i < std::size(variables); ++i)
        config.*(variables[i].field) = object.value(QLatin1String(fileKeys[i])).toString();
    return config;
}

QString PaymentConfig::notifyURL() const
{
    // An empty base has to stay empty, or the fixed path alone would pass for an address.
    if (notifyBase.isEmpty())
        return QString();
    QString base = notifyBase;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("ZhiFuBao/notify_url");
}
