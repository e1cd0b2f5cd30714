#pragma once

#include <QList>
#include <QVariantMap>
#include <span>

struct sqlite3;

namespace demo {

// The featured-host applications the demo store keeps. Each field of the application form is
// named once, in fields(); the table's columns, what is stored and read back, and the bound
// of what the server takes all follow that list.
class DemoHostApplications
{
public:
    // A field of the form: its name on the wire, which is its column as well; how a refusal
    // names it; and the longest text it takes.
    struct Field
    {
        const char *name;
        const char *what;
        int limit;
    };
    // In the form's order, which is the order of the table's columns.
    static std::span<const Field> fields();

    explicit DemoHostApplications(sqlite3 *db = nullptr)
        : m_db(db)
    { }

    // Makes the table, as one of the store's numbered schema steps.
    void createTable() const;
    // Stores an application with its fields as they were sent; `host` is the known user it
    // makes a featured host, 0 for none.
    bool add(qint64 host, const QVariantMap &application);
    // Oldest first, each with every field.
    QList<QVariantMap> all() const;
    bool isHost(qint64 user) const;

private:
    sqlite3 *m_db;
};

} // namespace demo
