#pragma once

#include "platform/ui/Overhang.h"

#include <QCoreApplication>

// Turns the event loop `rounds` times with the overlays brought up to date at each: what a
// change makes drawn has been drawn, and a screen at rest draws nothing more.
inline void settleOverhangs(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        platform::Overhang::flush();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
