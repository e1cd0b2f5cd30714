#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// The phone's page control: a row of dots, one per page, centred in the control, the current
// page drawn brighter. A tap on the left half goes back one page, on the right half forward
// one page; a change made by a tap is reported with valueChanged(), one set in code is not.
class PageControl : public QWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);
    PageControl(const QRect &frame, QWidget *parent);

    int numberOfPages() const { return m_pages; }
    // A negative count is no pages; the current page is clamped into the new range.
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    // Clamped to [0, numberOfPages - 1] (0 when there are no pages).
    void setCurrentPage(int page);

    void setPageIndicatorTintColor(const QColor &color);
    void setCurrentPageIndicatorTintColor(const QColor &color);

    // The dot of a page, in the control's coordinates (tests and painting).
    QRectF dotRect(int page) const;

    static constexpr qreal dotSize = 7;
    static constexpr qreal dotPitch = 16;

Q_SIGNALS:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_pages = 0;
    int m_current = 0;
    QColor m_tint = QColor(255, 255, 255, 90);
    QColor m_currentTint = Qt::white;
};

} // namespace platform
