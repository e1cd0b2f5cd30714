#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QStringList>
#include <QTextDocument>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

// The texts ("content") of the rows that have one; voice rows have none.
inline QStringList rowTexts(const QVariantList &rows)
{
    QStringList texts;
    for (const QVariant &row : rows) {
        const QString text = row.toMap().value("content").toString();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// A plain text laid out by a bare QTextDocument, no margin, at a font and width.
inline std::unique_ptr<QTextDocument> bareDocument(const QString &text, const QFont &font,
                                                   qreal width)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(font);
    document->setPlainText(text);
    document->setTextWidth(width);
    return document;
}

// The least a bare toolkit does to know the heights of a list of texts: each text laid out
// once by its own QTextDocument, at the rows' font (14) and width (250 design points).
inline void layOutBare(benchmark::State &state, const QVariantList &rows)
{
    const QFont font = platform::ViewHelpers::systemFont(14);
    const qreal width = platform::Screen::w(250);
    const QStringList texts = rowTexts(rows);
    for (auto _ : state) {
        for (const QString &text : texts)
            benchmark::DoNotOptimize(bareDocument(text, font, width)->size().height());
    }
}

// Where a list's rows put their text: its left edge and its top within the row, the row's
// height below the text's top beyond the text, and the fixed height of a voice row.
struct RowPlaces
{
    qreal textLeft = 0;
    qreal textTop = 0;
    qreal belowText = 0;
    qreal voiceHeight = 0;
};

// The least a bare toolkit does to show a list of texts on the frames of a scroll: each text
// laid out once by its own QTextDocument (as layOutBare), then every frame of the scroll (a
// step of the frame's height over a list area of `frame`) painted white with the texts in
// sight drawn on it. Voice rows are their fixed height with nothing drawn.
inline void drawBare(benchmark::State &state, const QVariantList &rows, const QSize &frame,
                     const RowPlaces &places)
{
    const QFont font = platform::ViewHelpers::systemFont(14);
    const qreal width = platform::Screen::w(250);
    QImage image(frame, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTextDocument>> documents;
        std::vector<qreal> tops;
        qreal y = 0;
        for (const QVariant &row : rows) {
            const QString text = row.toMap().value("content").toString();
            if (text.isEmpty()) {
                tops.push_back(y);
                documents.push_back(nullptr);
                y += places.voiceHeight;
                continue;
            }
            auto document = bareDocument(text, font, width);
            tops.push_back(y + places.textTop);
            y += places.textTop + document->size().height() + places.belowText;
            documents.push_back(std::move(document));
        }
        for (int top = 0; top <= int(y) - frame.height(); top += frame.height()) {
            image.fill(Qt::white);
            QPainter painter(&image);
            for (size_t i = 0; i < documents.size(); ++i) {
                if (!documents[i] || tops[i] > top + frame.height()
                    || tops[i] + documents[i]->size().height() < top)
                    continue;
                painter.save();
                painter.translate(places.textLeft, tops[i] - top);
                documents[i]->drawContents(&painter);
                painter.restore();
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The four benchmarks a list of text rows is held to: `name` reloaded and scrolled through
// drawn ("BM_<name>") and hidden ("BM_<name>Unpainted") by `reloadAndScroll`, and its rows laid
// out bare ("BM_BareTextDocumentLayout") and drawn bare on frames of `frame`
// ("BM_BareTextDocumentDrawn"). Registered before the run, once the rows and frame are known.
inline void registerTextListBenchmarks(const std::string &name,
                                       void (*reloadAndScroll)(benchmark::State &, bool),
                                       const QVariantList &rows, const QSize &frame,
                                       const RowPlaces &places)
{
    const auto shape = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)
            ->Iterations(benchsupport::runs(2))
            ->Repetitions(benchsupport::runs(5));
    };
    shape(benchmark::RegisterBenchmark(
        ("BM_" + name).c_str(),
        [reloadAndScroll](benchmark::State &state) { reloadAndScroll(state, true); }));
    shape(benchmark::RegisterBenchmark(
        ("BM_" + name + "Unpainted").c_str(),
        [reloadAndScroll](benchmark::State &state) { reloadAndScroll(state, false); }));
    shape(benchmark::RegisterBenchmark(
        "BM_BareTextDocumentLayout", [rows](benchmark::State &state) { layOutBare(state, rows); }));
    shape(benchmark::RegisterBenchmark(
        "BM_BareTextDocumentDrawn",
        [rows, frame, places](benchmark::State &state) { drawBare(state, rows, frame, places); }));
}

// A phone window whose root shows `Screen` in a navigation controller, with the screen's
// paging area turned to its second page.
template<class Screen> struct SecondPageWindow
{
    std::unique_ptr<platform::PhoneWindow> window;
    Screen *screen = nullptr;

    explicit SecondPageWindow(const QSize &phone)
    {
        window = std::make_unique<platform::PhoneWindow>(phone);
        screen = new Screen;
        window->setRootViewController(new platform::NavigationController(screen));
        window->show();
        QApplication::processEvents();
        screen->footView()->setContentOffset(QPointF(phone.width(), 0));
        QApplication::processEvents();
    }
};

} // namespace benchsupport
