#pragma once

#include "network/QDVCallBack.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

class QWidget;

namespace platform {
class Button;
class ViewController;
} // namespace platform

class QDVNetworkManager;

// The verification-code button of the wallet's forms and its one routine: a number that is
// not 11 characters gets "请输入正确手机号" and nothing else; otherwise the code is asked for
// (a failure says "验证码发送失败") and the button counts down at once, whatever the answer.
namespace CodeButton {

platform::Button *make(QWidget *row, qreal x, qreal y, qreal width, qreal height);

using Call = void (QDVNetworkManager::*)(const QVariantMap &, QDVCallBack, QObject *);
// True when the code was asked for.
bool ask(platform::ViewController *screen, platform::Button *button, const QString &phone,
         Call call, const QColor &countingBackground);

} // namespace CodeButton
