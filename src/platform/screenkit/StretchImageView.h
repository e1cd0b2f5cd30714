#pragma once

#include "platform/ui/View.h"

#include <QImage>

// A picture stretched over the view the phone's way (chat bubbles, field frames): the left
// `leftCap` and top `topCap` points stay as drawn, the one column and row after them are stretched,
// and the rest (the right and bottom parts) stay as drawn too. A plain view underneath, so a
// voice balloon can take taps.
class StretchImageView : public platform::View
{
    Q_OBJECT
public:
    explicit StretchImageView(QWidget *parent = nullptr);

    // Caps in points of the picture.
    void setImage(const QImage &image, int leftCap, int topCap);
    QImage image() const { return m_image; }
    int leftCap() const { return m_leftCap; }
    int topCap() const { return m_topCap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    int m_leftCap = 0;
    int m_topCap = 0;
};
