/*
 * Builds the list of voice clips from a fixed table and turns the names in its entries into
 * resource paths. A `pic` already carries its extension while a `voice` gets ".wav" only in
 * voicePath(), so the two path functions are not interchangeable.
 */
#include "VoiceBox.h"

#include <QVariantMap>

QVariantList VoiceBox::VoiceAdd()
{
    static const char *const entries[][2] = {
        {"shushu", "叔叔不约 我不约"},     {"aiyouwei", "真是醉了"},
        {"najiuzhouyi", "那就周一见"},     {"doubibureng", "逗比不忍直视"},
        {"huangshang", "皇上 臣妾吓尿了"}, {"ganjueziji", "感觉自己萌萌哒"},
        {"meiziyue", "妹子约吗"},          {"meiqian", "没钱认命"},
        {"youqian", "有钱任性"},           {"zhemerenxing", "这么任性也是蛮拼的"},
    };
    QVariantList list;
    int number = 1;
    for (const auto &entry : entries) {
        list.append(QVariantMap {
            {QStringLiteral("pic"), QStringLiteral("Voice_%1@2x.png").arg(number++)},
            {QStringLiteral("voice"), QString::fromUtf8(entry[0])},
            {QStringLiteral("text"), QString::fromUtf8(entry[1])},
        });
    }
    return list;
}

QString VoiceBox::picturePath(const QString &pic)
{
    return QStringLiteral(":/voicebox/") + pic;
}

QString VoiceBox::voicePath(const QString &voice)
{
    return QStringLiteral(":/voicebox/") + voice + QStringLiteral(".wav");
}
