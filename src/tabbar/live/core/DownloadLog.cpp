/*
 * Defines the shared logging category with info as its lowest enabled level.
 */
#include "DownloadLog.h"

Q_LOGGING_CATEGORY(lcDownload, "velmora.download", QtInfoMsg)
