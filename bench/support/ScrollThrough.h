#pragma once

#include "platform/ui/TableView.h"

#include <QApplication>
#include <QListView>
#include <QPointF>
#include <QScrollBar>

namespace benchsupport {

// Scrolls from top to bottom in steps of `step` pixels, letting each step paint, then back
// to the top.
inline void scrollThrough(platform::TableView &table, int step)
{
    const int end = int(table.maximumOffset().y());
    for (int y = 0; y <= end; y += step) {
        table.setContentOffset(QPointF(0, y));
        QApplication::processEvents();
    }
    table.setContentOffset(QPointF(0, 0));
    QApplication::processEvents();
}

inline void scrollThrough(QListView &list, int step)
{
    QScrollBar *bar = list.verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += step) {
        bar->setValue(y);
        QApplication::processEvents();
    }
    bar->setValue(0);
    QApplication::processEvents();
}

} // namespace benchsupport
