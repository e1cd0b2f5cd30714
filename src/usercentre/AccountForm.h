#pragma once

#include "network/QDVCallBack.h"

#include <QRect>
#include <QString>
#include <QVariantMap>

class QDVNetworkManager;
class QLineEdit;
class QObject;
class QWidget;

namespace platform {
class Button;
class ImageView;
class Label;
class ViewController;
} // namespace platform

// The form style that registration and password reset share with sign-in: the background
// picture "log", white text fields on "yuanRect" frames, a round main button with an active
// and an inactive look, and the tip line; and the steps the two forms take alike. Frames
// are design rectangles (320-unit design).
namespace AccountForm {

// The background picture over the whole view.
platform::ImageView *background(QWidget *view);
// The back arrow at the top left ("back").
platform::Button *backButton(QWidget *view);
// The bold white title across the top.
platform::Label *title(QWidget *view, const QString &text);
// A field frame ("yuanRect").
platform::ImageView *fieldFrame(QWidget *view, qreal x, qreal y, qreal width, qreal height);
// A borderless field: white text, cursor and placeholder, system font 14.
QLineEdit *field(QWidget *view, qreal x, qreal y, qreal width, qreal height,
                 const QString &placeholder, const QString &name);
// The main button: inactive look, not responding, corner radius 19, title font 16.
platform::Button *mainButton(QWidget *view, qreal x, qreal y, qreal width, qreal height,
                             const QString &title, const QString &name);
// The hidden tip line: white, system font 18, centred.
platform::Label *tipLine(QWidget *view, qreal x, qreal y, qreal width, qreal height);
// A field of the form's column on its frame, the row's top at `y`.
QLineEdit *framedField(QWidget *view, qreal y, const QString &placeholder, const QString &name);
// The verification-code button over the right end of the phone field in the row at `y`,
// with its divider.
platform::Button *codeButton(QWidget *view, qreal y);
// The white divider line, alpha 0.4.
void divider(QWidget *view, qreal x, qreal y, qreal width, qreal height);

// Active: "#f25771" with a white title; inactive: white with a "#666666" title. The look
// says nothing about whether the button responds.
void setActiveLook(platform::Button *button, bool active);
bool hasActiveLook(const platform::Button *button);

// Asks `call` for a verification code sent to `phone` and starts the button's countdown; a
// number that is not `phoneLimit` digits long gets a toast instead. A failure shows the
// server's text in a toast. Returns whether it asked.
using CodeCall = void (QDVNetworkManager::*)(const QVariantMap &, QDVCallBack, QObject *);
bool askCode(platform::ViewController *screen, const QString &phone, platform::Button *button,
             CodeCall call);
constexpr int phoneLimit = 11;

// Moves the view's centre to `centreY` (points) over 0.2 seconds, keeping its x.
void moveCentre(QWidget *view, qreal centreY, QObject *context);
constexpr int moveMs = 200;

} // namespace AccountForm
