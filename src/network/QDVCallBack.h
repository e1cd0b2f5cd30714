#pragma once

#include <QVariant>
#include <functional>

// Completion of a server call: the result object (a reply dictionary, one of its values, a
// text, or nothing) and the success flag. It runs on the GUI thread, at most once.
using QDVCallBack = std::function<void(const QVariant &result, bool success)>;
