#pragma once

#include "SlideModel.h"

#include <QWidget>

class PlayerSpinner;

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A cell of the preview strip: a turning wheel until its thumbnail is set, then the picture
// with its time in the bottom right corner.
class SlideCollectionViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit SlideCollectionViewCell(QWidget *parent = nullptr);

    const SlideModel &model() const { return m_model; }
    void setModel(const SlideModel &model);
    QString timeString() const { return m_timeString; }
    void setTimeString(const QString &text);

    PlayerSpinner *activity() const { return m_activity; }
    platform::ImageView *imageView() const { return m_imageView; }
    platform::Label *timeLabel() const { return m_timeLabel; }

Q_SIGNALS:
    void selected();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layoutSubviews();

    SlideModel m_model;
    QString m_timeString;
    PlayerSpinner *m_activity = nullptr;
    platform::ImageView *m_imageView = nullptr;
    platform::Label *m_timeLabel = nullptr;
};
