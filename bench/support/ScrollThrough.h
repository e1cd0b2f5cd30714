#pragma once

#include "platform/ui/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPointF>
#include <QScrollBar>
#include <algorithm>

namespace benchsupport {

// What a scroll saw: the most rows in sight and live row widgets at one time, and the
// longest step.
struct ScrollSeen
{
    int mostInSight = 0;
    int liveCells = 0;
    double longestStepMs = 0;
};

// The bare reference's list: a QListView of uniform rows scrolled by pixel, shown at `size`
// with its model and delegate. It draws no desktop scroll bar, as ours draws none when moved by
// the program: drawing one at every step would be work of the reference's alone.
inline void showList(QListView &list, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
                     const QSize &size)
{
    list.resize(size);
    list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setUniformItemSizes(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setModel(model);
    list.setItemDelegate(delegate);
    list.show();
    QApplication::processEvents();
}

// Scrolls from top to bottom in steps of `step` pixels, letting each step paint, then back
// to the top.
inline void scrollThrough(platform::TableView &table, int step, ScrollSeen *seen = nullptr)
{
    const int end = int(table.maximumOffset().y());
    QElapsedTimer clock;
    for (int y = 0; y <= end; y += step) {
        clock.start();
        table.setContentOffset(QPointF(0, y));
        QApplication::processEvents();
        if (seen) {
            seen->longestStepMs = std::max(seen->longestStepMs, clock.nsecsElapsed() / 1e6);
            seen->mostInSight
                = std::max(seen->mostInSight, int(table.indexPathsForVisibleRows().size()));
            seen->liveCells = std::max(seen->liveCells, table.liveCellCount());
        }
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
