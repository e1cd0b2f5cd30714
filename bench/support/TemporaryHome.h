#pragma once

#include "platform/core/Paths.h"

#include <QString>
#include <QTemporaryDir>

namespace benchsupport {

// The application's home in a temporary folder for the length of the run, so a benchmark
// neither reads nor leaves anything in the user's.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        qputenv("VELMORA_HOME", m_dir.path().toUtf8());
        platform::Paths::reload();
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace benchsupport
