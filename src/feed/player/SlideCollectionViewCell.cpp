/*
 * Stacks a spinner, a picture and a time label in one cell and reports a press released inside it
 * as a selection. The cell starts with only the spinner visible; setModel() swaps it for the
 * picture and label. The label's text is set separately through setTimeString(), as the model's
 * time isn't turned into text here.
 */
#include "SlideCollectionViewCell.h"

#include "PlayerSpinner.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QMouseEvent>

namespace {
constexpr int kSpinnerSide = 20;
constexpr int kLabelHeight = 16;
} // namespace

SlideCollectionViewCell::SlideCollectionViewCell(QWidget *parent)
    : QWidget(parent)
{
    m_activity = new PlayerSpinner(this);
    m_activity->setObjectName("activity");
    m_activity->resize(kSpinnerSide, kSpinnerSide);
    m_activity->show();
    m_activity->startAnimating();

    // Siblings created later lie on top, so the picture covers the wheel and the label covers the
    // picture.
    m_imageView = new platform::ImageView(this);
    m_imageView->setObjectName("imageView");
    platform::ViewHelpers::setUserInteractionEnabled(m_imageView, true);
    m_imageView->hide();

    m_timeLabel = new platform::Label(this);
    m_timeLabel->setObjectName("timeLabel");
    m_timeLabel->setFontSize(10);
    m_timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timeLabel->setTextColor(Qt::white);
    m_timeLabel->setBackgroundColor(QColor(0, 0, 0, int(0.3 * 255)));
    m_timeLabel->hide();
    layoutSubviews();
}

void SlideCollectionViewCell::setModel(const SlideModel &model)
{
    m_model = model;
    // Hiding is enough to halt the wheel's timer, since the spinner ticks only while visible.
    m_activity->hide();
    m_imageView->show();
    m_timeLabel->show();
    m_imageView->setImage(model.image);
}

void SlideCollectionViewCell::setTimeString(const QString &text)
{
    m_timeString = text;
    m_timeLabel->setText(text);
}

void SlideCollectionViewCell::layoutSubviews()
{
    m_activity->move((width() - m_activity->width()) / 2, (height() - m_activity->height()) / 2);
    m_imageView->setGeometry(rect());
    m_timeLabel->setGeometry(0, height() - kLabelHeight, width(), kLabelHeight);
}

void SlideCollectionViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void SlideCollectionViewCell::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing to the parent and makes this cell receive the
    // matching release.
    event->accept();
}

void SlideCollectionViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    // A finger that slid off the cell before letting go selects nothing.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT selected();
}
