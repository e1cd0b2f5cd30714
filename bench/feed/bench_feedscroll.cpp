// Scrolling the home feed through its rows with every cover already cached, offscreen: the
// feed screen (its reusing table and its row cells, pictures through the image loader)
// against a bare QListView whose QStyledItemDelegate paints the same pictures and texts.
// Prints the time and peak-memory ratios and the live cell widgets for two row counts.
#include "PairedTimes.h"
#include "ProcessMemory.h"
#include "ScrollThrough.h"
#include "TemporaryHome.h"
#include "common/DBModel.h"
#include "feed/V4IndexViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using platform::Screen;

namespace {

// Both scenes scroll by this same step, so neither gets fewer or larger moves than the other.
constexpr int kStep = 37;
// The rows share ten covers and ten heads by index modulo this count: row 23 shows cover3 and
// head3. Server::row and RowDelegate::paint must use the same count, or the two lists would show
// different pictures.
constexpr int kPictures = 10;
const QSize kViewSize(375, 540);

// The seed alone decides the picture, so the server and the bare delegate can each make the same
// one. The hue moves 37 degrees per seed, and the seeds in use, 0 to 14, all give different hues:
// 9 gives 333 and 10 wraps round to 10.
QByteArray png(const QSize &size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 160, 230));
    g.setColorAt(1, QColor(40, 40, 90));
    p.fillRect(image.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(image.rect().center(), size.height() / 6, size.height() / 6);
    // The painter has to finish with the image before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback server for the feed's page and its pictures.
class Server : public QObject
{
public:
    explicit Server(int rows)
        : m_rows(rows)
    {
        // The pictures are encoded once here, so answering a request for one costs a lookup and no
        // PNG work. Heads take seeds from 5 on, the same offset that RowDelegate uses.
        for (int i = 0; i < kPictures; ++i) {
            m_files.insert(QStringLiteral("/cover%1.png").arg(i), png(QSize(640, 450), i));
            m_files.insert(QStringLiteral("/head%1.png").arg(i), png(QSize(80, 80), i + 5));
        }
        // With no port given the system picks a free one, which base() reads back. Rows carry full
        // picture addresses, so row() and page() are of use only after this call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces; they are gathered per socket until the blank
                    // line that ends the headers.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    // Of "GET /cover3.png HTTP/1.1" the second word is the path; a line without
                    // one gives an empty path instead of failing. take() also removes the socket's
                    // entry, so the table does not keep answered requests.
                    const QByteArray path = m_pending.take(socket).split(' ').value(1);
                    const QByteArray file = path.split('?').first();
                    QByteArray body, type = "image/png";
                    if (file.startsWith("/HomePage/Information")) {
                        body = page();
                        type = "application/json";
                    } else {
                        // A path that is not in the table gets an empty body, still with status
                        // 200.
                        body = m_files.value(QString::fromLatin1(file));
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type
                                  + "\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the bytes just written have gone out, and keeps the
                    // promise of the "Connection: close" header.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
    }

    // Holds all the rows in one reply, whatever page the request asks for, so the feed needs a
    // single load to reach its full count.
    QByteArray page() const
    {
        QVariantList rows;
        for (int i = 0; i < m_rows; ++i)
            rows.append(row(i));
        return QJsonDocument::fromVariant(
                   QVariantMap {{"code", 9002}, {"message", "ok"}, {"info", rows}})
            .toJson(QJsonDocument::Compact);
    }
    // Also used by RowModel, so that both lists show the same texts. The demand_id is the plain
    // row index, from which the bare delegate works out its picture.
    QVariantMap row(int i) const
    {
        return {{"demand_id", QString::number(i)},
                {"title", QStringLiteral("第%1个视频 · 猫咪的午后").arg(i)},
                {"duration", 60 + i % 300},
                {"dlabel", QStringLiteral("萌宠")},
                {"label", QStringLiteral("#猫宠# #夜生活#")},
                {"nickname", QStringLiteral("梦游的猫%1").arg(i)},
                {"headportrait", base() + QStringLiteral("head%1.png").arg(i % kPictures)},
                {"image", base() + QStringLiteral("cover%1.png").arg(i % kPictures)}};
    }

private:
    int m_rows;
    QTcpServer m_server;
    QHash<QString, QByteArray> m_files;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Turns the event loop while it waits, because the server answers on this same thread and a
// blocking wait would stop it. After 20 seconds it returns without a word, and the caller goes on
// with whatever is there.
void waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The pixel size a design frame is shown at, as the rows lay their pictures out.
QSize pixels(qreal w, qreal h)
{
    return Screen::rect(0, 0, w, h).size() * Screen::scale();
}

// The feed screen in its window, its page loaded and every picture in the loader's memory.
struct FeedScene
{
    // Declared before the window, so it is destroyed after it and still listens while the screen
    // is taken down.
    Server server;
    platform::PhoneWindow window;
    V4IndexViewController *feed = nullptr;

    explicit FeedScene(int rows)
        : server(rows)
    {
        // Set before the controller exists, so that its requests go to this scene's server, whose
        // port is new each time.
        qputenv("VELMORA_SERVER", server.base().toUtf8());
        int waiting = 0;
        for (int i = 0; i < kPictures; ++i) {
            // Counted before the two loads start, so a callback that came at once would still find
            // its own share to take off. Ten rounds make 20 pictures to wait for.
            waiting += 2;
            // Asked for at the pixel size the rows show, since a picture held at another size
            // would not spare the rows the scaling.
            ImageLoader::shared().load(server.base() + QStringLiteral("cover%1.png").arg(i),
                                       pixels(320, 225), &window,
                                       [&waiting](const QImage &) { --waiting; });
            ImageLoader::shared().load(server.base() + QStringLiteral("head%1.png").arg(i),
                                       pixels(40, 40), &window,
                                       [&waiting](const QImage &) { --waiting; });
        }
        waitFor([&] { return waiting == 0; });
        feed = new V4IndexViewController;
        window.setRootViewController(new platform::NavigationController(feed));
        window.show();
        waitFor([&] { return feed->pager().count() == rows; });
        // An untimed pass that lets the rows ask for whatever they still lack. The wait after it
        // keeps downloads out of the timed scrolls.
        scrollThrough();
        waitFor([] { return ImageLoader::shared().pendingDownloads() == 0; });
    }
    void scrollThrough() { benchsupport::scrollThrough(*feed->tabV(), kStep); }
};

// The same rows for the bare list: texts and the decoded pictures.
class RowModel : public QAbstractListModel
{
public:
    // The rows are copied here, so scrolling the bare list asks nothing of the server. The server
    // must already be listening, as the rows include its address.
    explicit RowModel(const Server &server, int count)
    {
        for (int i = 0; i < count; ++i)
            m_rows.append(server.row(i));
    }
    int rowCount(const QModelIndex &) const override { return int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The whole row goes out as one map under Qt::UserRole. Other roles get nothing, because
        // the delegate paints everything itself.
        return role == Qt::UserRole ? QVariant(m_rows.at(index.row())) : QVariant();
    }

private:
    QVariantList m_rows;
};

// Stands in for the feed's row cells: it draws head, name, label, cover and title straight into
// the list, with no widget per row.
class RowDelegate : public QStyledItemDelegate
{
public:
    RowDelegate()
    {
        // Decoding and scaling happen once, here, so paint() only draws, just as the feed scrolls
        // with its pictures already in memory.
        for (int i = 0; i < kPictures; ++i) {
            QImage cover
                = QImage::fromData(png(QSize(640, 450), i))
                      .scaled(pixels(320, 225), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Marks the pixels as already scaled, so the picture's logical size equals its design
            // frame and drawing it needs no further resizing.
            cover.setDevicePixelRatio(Screen::scale());
            m_covers.append(cover);
            QImage head
                = QImage::fromData(png(QSize(80, 80), i + 5))
                      .scaled(pixels(40, 40), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            head.setDevicePixelRatio(Screen::scale());
            m_heads.append(head);
        }
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariantMap row = index.data(Qt::UserRole).toMap();
        const int i = row.value("demand_id").toInt() % kPictures;
        const QPoint o = option.rect.topLeft();
        // Takes a frame in design units, measured from the row's own corner, and gives its place
        // in the list.
        auto at = [&](qreal x, qreal y, qreal w, qreal h) {
            return Screen::rect(x, y, w, h).translated(o);
        };
        painter->fillRect(option.rect, Qt::white);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(at(10, 10, 40, 40));
        // The save and restore confine the round clip to the head picture; without them all later
        // drawing in the row would be cut to the circle.
        painter->save();
        painter->setClipPath(circle);
        painter->drawImage(at(10, 10, 40, 40), m_heads.at(i));
        painter->restore();
        painter->setPen(QPen(QColor(0xf2, 0x57, 0x71), Screen::w(1)));
        painter->drawEllipse(at(10, 10, 40, 40));
        QFont font;
        font.setPointSizeF(14);
        painter->setFont(font);
        painter->setPen(QColor(0x33, 0x33, 0x33));
        painter->drawText(at(55, 15, 200, 15), Qt::AlignLeft | Qt::AlignVCenter,
                          row.value("nickname").toString());
        font.setPointSizeF(12);
        painter->setFont(font);
        painter->setPen(QColor(0x99, 0x99, 0x99));
        painter->drawText(at(55, 33, 200, 10), Qt::AlignLeft | Qt::AlignVCenter,
                          row.value("label").toString());
        painter->drawImage(at(0, 60, 320, 225), m_covers.at(i));
        // An alpha of 51 out of 255 darkens the cover by a fifth, under the white title and
        // duration drawn next.
        painter->fillRect(at(0, 60, 320, 225), QColor(0, 0, 0, 51));
        painter->setPen(Qt::white);
        font.setPointSizeF(18);
        painter->setFont(font);
        painter->drawText(at(0, 140, 320, 20), Qt::AlignCenter, row.value("title").toString());
        font.setPointSizeF(14);
        painter->setFont(font);
        // Minutes and seconds without padding: row 5 lasts 65 seconds and reads 1'5".
        const qint64 d = row.value("duration").toLongLong();
        painter->drawText(at(0, 170, 320, 15), Qt::AlignCenter,
                          QStringLiteral("—— %1'%2\" | %3 ——")
                              .arg(d / 60)
                              .arg(d % 60)
                              .arg(row.value("dlabel").toString()));
        // The gap below the cover: the cover ends at 60 + 225 = 285, and ten more make the 295
        // that sizeHint() gives as the row's height.
        painter->fillRect(at(0, 285, 320, 10), QColor(242, 242, 242));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // Must agree with the frames in paint(): a smaller height would make rows overlap, a
        // larger one would leave unpainted strips.
        return QSize(kViewSize.width(), qRound(Screen::w(295)));
    }

private:
    QList<QImage> m_covers;
    QList<QImage> m_heads;
};

struct ListScene
{
    // The order of the members matters. The model reads its rows from the server while being
    // built, and the list comes last so that it is destroyed before the model and delegate it
    // points to. Nothing here sends the server a request.
    Server server;
    RowModel model;
    RowDelegate delegate;
    QListView list;
    explicit ListScene(int count)
        : server(count)
        , model(server, count)
    {
        benchsupport::showList(list, &model, &delegate, kViewSize);
    }
    void scrollThrough() { benchsupport::scrollThrough(list, kStep); }
};

// Medians of the paired scrolls, for the summary.
double g_feedMs = 0;
// Kept outside the benchmark because main prints the comparison only after the library has
// finished.
double g_listMs = 0;

// The feed and the bare list stand side by side and are scrolled in turns, one of each per
// iteration, so that a change in the machine's speed touches both alike. The feed scene has
// scrolled once while it loaded its pictures; the list does the same before the timing.
void BM_FeedAndListScroll(benchmark::State &state)
{
    // Both scenes are built before the loop, so loading, decoding and the first layout are not
    // timed.
    FeedScene feed(int(state.range(0)));
    ListScene list(int(state.range(0)));
    list.scrollThrough();
    benchsupport::Pairs pairs;
    int round = 0;
    for (auto _ : state) {
        pairs.run(
            round++, [&] { return benchsupport::timed([&] { feed.scrollThrough(); }); },
            [&] { return benchsupport::timed([&] { list.scrollThrough(); }); });
    }
    pairs.count(state);
    // Read after the last scroll: it shows whether the table reuses its cells or keeps one for
    // each row passed.
    state.counters["liveCells"] = feed.feed->tabV()->liveCellCount();
    g_feedMs = benchsupport::median(pairs.ours);
    g_listMs = benchsupport::median(pairs.reference);
}

// The quick mode scrolls a few screens of rows, and its longer list for the count of live
// cells is five times as long, not ten.
const int kRows = benchsupport::quick() ? 6 : 200;
// Goes only to the comparison printed at the end; the timed benchmark runs with kRows alone.
const int kMoreRows = benchsupport::quick() ? 30 : 2000;

BENCHMARK(BM_FeedAndListScroll)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(11));

// In a process of its own: peak memory above the start of one scene, in kB.
int measureMemory(const QString &which, int count)
{
    // Anything other than "feed" measures the bare list. Its live cell count is a fixed 0, as its
    // rows are painted and not widgets. The result becomes the exit code of the process.
    if (which == QLatin1String("feed"))
        return benchsupport::printSceneMemory<FeedScene>(
            count, [](FeedScene &scene) { return scene.feed->tabV()->liveCellCount(); });
    return benchsupport::printSceneMemory<ListScene>(count, [](ListScene &) { return 0; });
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin as it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Drops all Qt messages, so that only the figures are printed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const benchsupport::TemporaryHome home;
    platform::UserDefaults::standard().reload();
    DBModel::reload();
    // For example, "--memory feed 200" builds one feed scene of 200 rows, prints its memory and
    // ends. This comes after the home and the settings, which the scene needs, and before the
    // benchmark library would see the arguments or add to the memory measured.
    if (argc == 4 && QByteArray(argv[1]) == "--memory")
        return measureMemory(QString::fromLatin1(argv[2]), QByteArray(argv[3]).toInt());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Needs the medians that the benchmark run has just stored; they are still 0 if a filter on
    // the command line left the benchmark out.
    benchsupport::printScrollComparison("feed", g_feedMs, g_listMs, QStringLiteral("feed"), kRows,
                                        kMoreRows, 1.5, 1.3);
    return benchsupport::Summary::instance().print("home feed scrolling");
}
