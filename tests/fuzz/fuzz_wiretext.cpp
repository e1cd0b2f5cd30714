// The wire text routines: the unscrambling of a request's `data` field, Base64 texts, and the
// text, number and date routines that read values of replies.
#include "FuzzSupport.h"

#include "common/QDV.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const QByteArray bytes = input.rest();
    const QString text = QString::fromUtf8(bytes);

    // Whatever arrives as `data` is unscrambled or refused, and a scrambled text comes back
    // as it went.
    QDV::jiemi(text);
    QDV::decodedStr(text);
    fuzz::check(QDV::jiemi(QDV::jiami(text)) == text, "jiemi undoes jiami");
    fuzz::check(QDV::decodedStr(QDV::base64Encode(text)) == text, "decodedStr undoes Base64");
    const QVariant json = QDV::QDVJSONValue(text);
    if (json.typeId() == QMetaType::QVariantMap)
        QDV::dataForm(json.toMap());
    QDV::isDiv(text);

    // Values of replies: texts, numbers of every width, and the eight bytes as a double.
    QVariant value = text;
    switch (mode % 4) {
    case 1: {
        double d = 0;
        std::memcpy(&d, bytes.constData(), std::min<size_t>(sizeof d, bytes.size()));
        value = d;
        break;
    }
    case 2: {
        fuzz::Input numbers(data, size);
        numbers.byte();
        value = numbers.i64();
        break;
    }
    case 3:
        value = json;
        break;
    }
    QDV::integerValue(value);
    QDV::textValue(value);
    QDV::boolValue(value);
    QDV::isText1(value);

    // Dates from a seconds text.
    QDV::dateFrmat(text);
    QDV::yuedateFrmat(text);
    QDV::fengzhong(text);
    QDV::rFrmat(text);
    QDV::yFrmat(text);
    QDV::hourDateFrmat(text);
    QDV::riqishijian(text);
    QDV::nianyueri(text);
    QDV::chuangkeshijian(text);
    QDV::isToday(text);
    QDV::isyesterday(text);
    QDV::nyrsfm(text);
    QDV::cinianciyueciri(text);

    // Text checks and clean-ups.
    QDV::getChangeStr(text);
    QDV::removeEmoji(text);
    QDV::stringContainsEmoji(text);
    QDV::isValidateEmail(text);
    QDV::checkPhoneNumInput(text);
    QDV::UrlEncode(text);
    QDV::safeStr(text);
    QDV::safe(text);
    QDV::md5(text);
    const qsizetype half = text.size() / 2;
    QDV::pinxCreator(text.left(half), text.mid(half, half));
    return 0;
}
