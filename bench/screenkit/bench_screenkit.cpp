// Scrolling a 10,000-row list of picture-and-text rows from top to bottom, offscreen:
// platform::TableView with reused cell widgets against a bare QListView whose
// QStyledItemDelegate paints the same rows. Prints the time and peak-memory ratios and the
// number of live cell widgets for 1,000 and 10,000 rows.
#include "PairedTimes.h"
#include "ProcessMemory.h"
#include "ScrollThrough.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int rowHeight = 60;
constexpr int step = 37;
const QSize viewSize(375, 603);

QImage &picture()
{
    static QImage image = [] {
        QImage i(80, 80, QImage::Format_ARGB32_Premultiplied);
        i.fill(QColor(242, 87, 113));
        QPainter p(&i);
        p.setBrush(Qt::white);
        p.drawEllipse(20, 20, 40, 40);
        i.setDevicePixelRatio(2.0);
        return i;
    }();
    return image;
}

QString title(int row)
{
    return QStringLiteral("第%1个视频 · 猫咪的午后").arg(row);
}

QString subtitle(int row)
{
    return QStringLiteral("—— %1'%2\" | 萌宠 ——").arg(row % 9).arg(row % 60);
}

// The row of the table: a picture and two lines of text.
class RowCell : public platform::TableViewCell
{
public:
    RowCell()
        : platform::TableViewCell(Style::Default, QStringLiteral("row"))
    {
        image = new platform::ImageView(this);
        image->setGeometry(10, 10, 40, 40);
        name = new platform::Label(QRect(60, 10, 300, 20), this);
        name->setFontSize(14);
        tag = new platform::Label(QRect(60, 32, 300, 16), this);
        tag->setFontSize(12);
        tag->setTextColor(QColor(0x99, 0x99, 0x99));
        setSelectionStyle(SelectionStyle::None);
    }
    void fill(int row)
    {
        image->setImage(picture());
        name->setText(title(row));
        tag->setText(subtitle(row));
    }
    platform::ImageView *image;
    platform::Label *name;
    platform::Label *tag;
};

class Rows
    : public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
public:
    explicit Rows(int count)
        : count(count)
    { }
    int count;
    int numberOfRowsInSection(platform::TableView *, int) override { return count; }
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *table,
                                                   const platform::IndexPath &path) override
    {
        auto *cell = static_cast<RowCell *>(table->dequeueReusableCell(QStringLiteral("row")));
        if (!cell)
            cell = new RowCell;
        cell->fill(path.row);
        return cell;
    }
    qreal heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override
    {
        return rowHeight;
    }
};

class RowModel : public QAbstractListModel
{
public:
    explicit RowModel(int count)
        : m_count(count)
    { }
    int rowCount(const QModelIndex &) const override { return m_count; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return title(index.row());
        if (role == Qt::UserRole)
            return subtitle(index.row());
        return {};
    }

private:
    int m_count;
};

// Paints what the cell shows: the picture and the two lines.
class RowDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        painter->fillRect(r, Qt::white);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(QRect(r.x() + 10, r.y() + 10, 40, 40), picture());
        QFont name;
        name.setPixelSize(14);
        painter->setFont(name);
        painter->setPen(Qt::black);
        painter->drawText(QRect(r.x() + 60, r.y() + 10, 300, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        QFont tag;
        tag.setPixelSize(12);
        painter->setFont(tag);
        painter->setPen(QColor(0x99, 0x99, 0x99));
        painter->drawText(QRect(r.x() + 60, r.y() + 32, 300, 16), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::UserRole).toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(375, rowHeight);
    }
};

struct TableScene
{
    Rows rows;
    platform::TableView table;
    explicit TableScene(int count)
        : rows(count)
    {
        table.resize(viewSize);
        // White as the bare list's own background.
        table.setBackgroundColor(Qt::white);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
        QApplication::processEvents();
    }
    void scrollThrough() { benchsupport::scrollThrough(table, step); }
};

struct ListScene
{
    RowModel model;
    RowDelegate delegate;
    QListView list;
    explicit ListScene(int count)
        : model(count)
    {
        benchsupport::showList(list, &model, &delegate, viewSize);
    }
    void scrollThrough() { benchsupport::scrollThrough(list, step); }
};

// Medians of the paired scrolls, for the summary.
double g_tableMs = 0;
double g_listMs = 0;

// Both lists stand side by side and are scrolled in turns, one of each per iteration, so that
// a change in the machine's speed touches both alike. Each is scrolled once before the timing,
// as the first pass fills caches the others find full.
void BM_TableAndListScroll(benchmark::State &state)
{
    TableScene table(int(state.range(0)));
    ListScene list(int(state.range(0)));
    table.scrollThrough();
    list.scrollThrough();
    benchsupport::Pairs pairs;
    int round = 0;
    for (auto _ : state) {
        pairs.run(
            round++, [&] { return benchsupport::timed([&] { table.scrollThrough(); }); },
            [&] { return benchsupport::timed([&] { list.scrollThrough(); }); });
    }
    pairs.count(state);
    state.counters["liveCells"] = table.table.liveCellCount();
    g_tableMs = benchsupport::median(pairs.ours);
    g_listMs = benchsupport::median(pairs.reference);
}

// The quick mode scrolls a few screens of rows; its shorter list for the count of live cells
// still holds more than a screen.
const int kRows = benchsupport::quick() ? 100 : 10000;
const int kFewerRows = benchsupport::quick() ? 40 : 1000;

BENCHMARK(BM_TableAndListScroll)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(9));

// In a process of its own: peak memory above the start of one scene, in kB.
int measureMemory(const QString &which, int count)
{
    picture();
    if (which == QLatin1String("table"))
        return benchsupport::printSceneMemory<TableScene>(
            count, [](TableScene &scene) { return scene.table.liveCellCount(); });
    return benchsupport::printSceneMemory<ListScene>(count, [](ListScene &) { return 0; });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--memory")
        return measureMemory(QString::fromLatin1(argv[2]), QByteArray(argv[3]).toInt());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    benchsupport::printScrollComparison("TableView", g_tableMs, g_listMs, QStringLiteral("table"),
                                        kRows, kFewerRows, 1.5, 1.3);
    return benchsupport::Summary::instance().print("screen kit");
}
