#pragma once

#include "HoldToTalkRecorder.h"

#include <QPointer>

class QWidget;

namespace platform {
class AudioPlayer;
class ImageView;
} // namespace platform

// The hold-to-talk recorder with the overlay a screen shows over itself while the finger is
// down: the animated recording picture and the cancel picture at the same place, the finger
// tracked against the send band above the screen's bottom, and the stop of a clip player.
//
// The overlay only says where the finger was let go (sendReleased, cancelReleased); what
// stopping and sending a recording means stays with the screen that owns it.
class HoldToTalkOverlay : public HoldToTalkRecorder
{
    Q_OBJECT
public:
    // The overlay is laid on `host`, the screen's view, whose height places the send band.
    explicit HoldToTalkOverlay(QWidget *host, QObject *parent = nullptr);
    ~HoldToTalkOverlay() override;

    // Builds the three overlay views on the host, hidden, the level picture animating.
    void createYuyin();
    // The recording picture shows, the cancel picture goes.
    void showRecording();
    // Both pictures go.
    void hideLuyin();
    // The finger at `y` in the host's coordinates: on the band the recording picture shows,
    // off it the cancel picture; a gesture that `ended` hides both and reports where.
    void handlePan(qreal y, bool ended);
    // The send band: from host height - 37w to 33w below that, ends included.
    bool inSendBand(qreal y) const;
    // The clip player is stopped and dropped, and the category from before the recording
    // comes back.
    void pauseAction();

    static constexpr qreal bandInset = 37;
    static constexpr qreal bandHeight = 33;

    platform::ImageView *luyinImg = nullptr;
    platform::ImageView *luyin = nullptr;
    platform::ImageView *luyinCancle = nullptr;
    QPointer<platform::AudioPlayer> audioPlayer;

Q_SIGNALS:
    // A hold let go on the send band.
    void sendReleased();
    // A hold let go off the send band.
    void cancelReleased();

private:
    QPointer<QWidget> m_host;
};
