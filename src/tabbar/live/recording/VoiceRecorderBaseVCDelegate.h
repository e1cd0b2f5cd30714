#pragma once

#include <QString>

// The receiver of the end of a recording.
class VoiceRecorderBaseVCDelegate
{
public:
    virtual ~VoiceRecorderBaseVCDelegate() = default;
    virtual void VoiceRecorderBaseVCRecordFinish(const QString &path, const QString &fileName) = 0;
};
