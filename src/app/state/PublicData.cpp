/*
 * Holds the one process-wide record, built by share() on its first call and living until the
 * process ends. The constructor and reset() both fill texts through emptyText(). C++ makes the
 * construction itself thread-safe, but the fields carry no lock.
 */
#include "PublicData.h"

namespace {

// A default-built QString is null; this one is empty yet not null, so isNull() stays false for the
// record's texts.
QString emptyText()
{
    return QString(QLatin1String(""));
}

} // namespace

PublicData &PublicData::share()
{
    static PublicData data;
    return data;
}

PublicData::PublicData()
    : host(emptyText())
    , userid(emptyText())
    , deviceid(emptyText())
    , tokenid(emptyText())
    , gagTime(emptyText())
    , qqId(emptyText())
    , qqName(emptyText())
    , sinaId(emptyText())
    , sinaName(emptyText())
    , wxId(emptyText())
    , wxName(emptyText())
    , tel(emptyText())
    , lon(emptyText())
    , lat(emptyText())
    , iosStatus(emptyText())
    , networkStatus(emptyText())
    , city(emptyText())
    , rmb(emptyText())
{ }

void PublicData::reset()
{
    host = emptyText();
    userid = emptyText();
    gagTime = emptyText();
    qqId = emptyText();
    qqName = emptyText();
    sinaId = emptyText();
    sinaName = emptyText();
    wxId = emptyText();
    wxName = emptyText();
    tel = emptyText();
    isListCommd = false;
    // A reset leaves this false, while a new process starts with true.
    isdidCell = false;
    iosStatus = emptyText();
    networkStatus = emptyText();
    city = emptyText();
    isReflash = false;
    isSecond = false;
    isAccount = false;
    alipayInfo = QVariantMap();
    rmb = emptyText();
    isGag = false;
    is_v = false;
}
