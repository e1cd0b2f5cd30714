#pragma once

#include <QString>
#include <QVariantList>

// The built-in voice clips: ten entries of a picture (`pic`), a sound (`voice`) and a caption
// (`text`). The pictures and sounds are compiled in, made when the application is built.
class VoiceBox
{
public:
    // A new list of the ten entries, in their fixed order.
    static QVariantList VoiceAdd();
    // Where a `pic` or a `voice` of an entry is found among the compiled-in files.
    static QString picturePath(const QString &pic);
    static QString voicePath(const QString &voice);
};
