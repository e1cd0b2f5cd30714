/*
 * Builds a QLineEdit stripped of its box; a non-null `parent` owns it, so the caller need not
 * delete it.
 */
#include "PlainField.h"

#include "platform/ui/View.h"

#include <QLineEdit>

QLineEdit *plainField(QWidget *parent, const QRect &frame, const QString &placeholder,
                      const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(frame);
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    edit->setFont(platform::ViewHelpers::systemFont(14));
    // The focus ring on macOS is drawn apart from the frame and the style sheet, so it has its own
    // switch.
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    return edit;
}
