#pragma once

#include "ProfileTextEditor.h"

// The signature editor: at most 30 units, sent as `label` with the type "label"; closes on
// the code 8004.
class V5signViewController : public ProfileTextEditor
{
    Q_OBJECT
public:
    explicit V5signViewController(QObject *parent = nullptr);

    // The signature the profile screen hands over.
    QString signStr() const { return m_signStr; }
    void setSignStr(const QString &signStr) { m_signStr = signStr; }

    static Design signatureDesign();

protected:
    QString initialText() const override { return m_signStr; }

private:
    QString m_signStr;
};
