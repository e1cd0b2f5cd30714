#include "DemoHostApplications.h"

#include "DemoServer.h"
#include "Statement.h"

#include <QDateTime>
#include <array>

namespace demo {

namespace {

constexpr int line = DemoServer::maxApplicationLineLength;
constexpr std::array<DemoHostApplications::Field, 6> applicationFields {{
    {"user_id", "用户编号", line},
    {"telphone", "手机号", line},
    {"weixin", "微信号", line},
    {"career_info", "职业", line},
    {"skilful_info", "擅长", line},
    {"information", "资料", DemoServer::maxApplicationTextLength},
}};

// The fields' columns, as a statement lists them.
QByteArray applicationColumns()
{
    QByteArrayList names;
    for (const DemoHostApplications::Field &field : applicationFields)
        names << field.name;
    return names.join(", ");
}

} // namespace

std::span<const DemoHostApplications::Field> DemoHostApplications::fields()
{
    return applicationFields;
}

void DemoHostApplications::createTable() const
{
    // Each field is kept as the text it was sent as, beside the known user the application
    // made a host (0: none). Stores made before a field that is added later have run this
    // step already: that field needs a step of its own that adds its column.
    QByteArray sql = "CREATE TABLE IF NOT EXISTS guest_applications (id INTEGER PRIMARY KEY"
                     " AUTOINCREMENT, host INTEGER";
    for (const Field &field : applicationFields)
        sql += QByteArray(", ") + field.name + " TEXT";
    sql += ", created INTEGER)";
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(m_db,
                 "CREATE INDEX IF NOT EXISTS guest_applications_host ON guest_applications(host)",
                 nullptr, nullptr, nullptr);
}

bool DemoHostApplications::add(qint64 host, const QVariantMap &application)
{
    const QByteArray sql = "INSERT INTO guest_applications (host, " + applicationColumns()
        + ", created) VALUES (?" + QByteArray(", ?").repeated(applicationFields.size() + 1) + ")";
    Statement s(m_db, sql.constData());
    s.bind(host);
    for (const Field &field : applicationFields)
        s.bind(application.value(QLatin1String(field.name)).toString());
    s.bind(QDateTime::currentSecsSinceEpoch());
    return s.run();
}

QList<QVariantMap> DemoHostApplications::all() const
{
    const QByteArray sql
        = "SELECT " + applicationColumns() + " FROM guest_applications ORDER BY id";
    Statement s(m_db, sql.constData());
    QList<QVariantMap> all;
    while (s.step()) {
        QVariantMap application;
        int column = 0;
        for (const Field &field : applicationFields)
            application.insert(QLatin1String(field.name), s.text(column++));
        all.append(application);
    }
    return all;
}

bool DemoHostApplications::isHost(qint64 user) const
{
    Statement s(m_db, "SELECT 1 FROM guest_applications WHERE host = ? LIMIT 1");
    s.bind(user);
    return user > 0 && s.step();
}

} // namespace demo
