#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// The phone's default progress bar: a rounded grey track filled from the left in the tint
// colour up to the progress, which is kept between 0 and 1.
class ProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressView(const QRect &frame, QWidget *parent = nullptr);

    float progress() const { return m_progress; }
    void setProgress(float progress);

    void setProgressTintColor(const QColor &color);
    void setTrackTintColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_progress = 0.0f;
    QColor m_tint = QColor(0, 122, 255);
    QColor m_track = QColor(0xb8, 0xb8, 0xb8);
};

} // namespace platform
