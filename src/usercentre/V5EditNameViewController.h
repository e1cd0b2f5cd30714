#pragma once

#include "ProfileTextEditor.h"

// The nickname editor: at most 15 units, sent as `nickname` with the type "nickname";
// closes on the code 8002.
class V5EditNameViewController : public ProfileTextEditor
{
    Q_OBJECT
public:
    explicit V5EditNameViewController(QObject *parent = nullptr);

    // The nickname the profile screen hands over.
    QString nameStr() const { return m_nameStr; }
    void setNameStr(const QString &nameStr) { m_nameStr = nameStr; }

    static Design nicknameDesign();

protected:
    QString initialText() const override { return m_nameStr; }

private:
    QString m_nameStr;
};
