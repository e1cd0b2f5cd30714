#pragma once

#include <QString>
#include <QVariant>

// The process-wide state record that screens hand to each other. It lives in memory only:
// every start begins with the values below. Texts are never null; `alipayInfo` is always a
// dictionary. Read and written on the GUI thread.
class PublicData
{
public:
    static PublicData &share();

    // Clears the session fields; the push token, the device id, the location, `isJump`,
    // `isJumpTavi`, `jmSlect`, `indexPath` and `isHoutai` keep their values.
    void reset();

    QString host;
    QString userid;
    QString deviceid;
    QString tokenid; // the device push token as hex text
    QString gagTime;
    QString qqId;
    QString qqName;
    QString sinaId;
    QString sinaName;
    QString wxId;
    QString wxName;
    QString tel;
    QString lon;
    QString lat;
    bool isListCommd = false;
    bool isJump = false;
    bool isJumpTavi = false;
    qint64 jmSlect = 0;
    QVariant indexPath; // a table index path, or none
    bool isHoutai = false;
    bool isdidCell = true;
    QString iosStatus;
    QString networkStatus;
    QString city;
    bool isReflash = false;
    bool isSecond = false; // withdrawal flow: a withdrawal password exists
    bool isAccount = false;
    QVariantMap alipayInfo; // withdrawal flow: the pending withdrawal's parameters
    QString rmb;
    bool isGag = false;
    bool is_v = false; // the signed-in user is a featured host

private:
    PublicData();
    PublicData(const PublicData &) = delete;
    PublicData &operator=(const PublicData &) = delete;
};
