#pragma once

#include "platform/ui/View.h"

#include "app/RootViewController.h"
#include <QLineEdit>

#include <QPointer>
#include <QString>

namespace platform {
class Animation;
}

// The one design behind the nickname and the signature editors: a text field with a clear
// button, a confirm button in the bar and a tip card that asks for input. A confirmed text
// goes to the profile-edit call; the editor closes only on its own success code.
class ProfileTextEditor : public RootViewController
{
    Q_OBJECT
public:
    // What tells the two editors apart.
    struct Design
    {
        QString title; // navigation title
        QString placeholder;
        int limit; // longest text kept while typing, in UTF-16 code units
        QString tipText;
        QString type; // the `type` parameter
        bool sendsNickname; // the text goes as `nickname` (else as `label`)
        int successCode;
    };

    ProfileTextEditor(const Design &design, QObject *parent = nullptr);

    // The confirm button: sends the text, or shows the tip card when there is none.
    void goWan();
    void goBack();
    // The clear button: empties the field and gives it the focus.
    void goDel();
    // The tip card's button: the card fades out over tipHideMs.
    void ok();
    static constexpr int tipHideMs = 200;
    // The text-change handler while the editor is shown: tip card and length limit.
    void textChange();

    QLineEdit *userName() const { return m_userName; }
    platform::View *tipView() const { return m_tipView; }
    const Design &design() const { return m_design; }

protected:
    // The value handed over by the opener, shown in the field when the view is built.
    virtual QString initialText() const = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setTipShown(bool shown);

    void setNav();
    void createTip();

    Design m_design;
    QPointer<QLineEdit> m_userName;
    QPointer<platform::View> m_tipView;
    QPointer<platform::Animation> m_tipFade;
    bool m_observing = false;
};
