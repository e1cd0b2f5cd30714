#pragma once

#include <QLoggingCategory>

// The download managers' console lines, printed at the default level.
Q_DECLARE_LOGGING_CATEGORY(lcDownload)
