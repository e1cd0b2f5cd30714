#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QPointF>
#include <QSize>
#include <QStringList>
#include <QTextDocument>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <memory>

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
