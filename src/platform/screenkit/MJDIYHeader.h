#pragma once

#include "platform/ui/RefreshHeader.h"

#include "platform/ui/ImageView.h"

#include <QPointer>

namespace platform {
class Timer;
}

// The application's pull-down refresh header: 80 points high, showing only the picture
// "V3_xiala2", which appears and spins (one turn a second) once the pull passes the
// threshold, keeps spinning through the refresh and hides when the header is idle again.
// A refresh started by the screen itself goes straight to refreshing and shows nothing.
class MJDIYHeader : public platform::RefreshHeader
{
    Q_OBJECT
public:
    explicit MJDIYHeader(std::function<void()> refreshingAction = {});

    void setState(State state) override;

    platform::ImageView *line() const { return m_line; }
    // The spin under the key "rotationAnimation" is running.
    bool isRotating() const;

    static constexpr int turnMs = 1000;
    static constexpr int repeatCount = 1000;

protected:
    void prepare() override;
    void placeSubviews() override;

private:
    void addRotationAnimation();
    void removeRotationAnimation();

    QPointer<platform::ImageView> m_line;
    platform::Timer *m_rotationTimer = nullptr;
    qint64 m_rotationStartMs = 0;
};
