#pragma once

// The application's own text routines, one namespace over four files: the wire text of
// requests and replies, the error log, paths and files, and dates, text and validation.
#include "QDVFiles.h"
#include "QDVLog.h"
#include "QDVText.h"
#include "QDVWire.h"
