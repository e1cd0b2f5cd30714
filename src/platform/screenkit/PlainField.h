#pragma once

#include <QRect>
#include <QString>

class QLineEdit;
class QWidget;

// A one-line field as the forms draw it: no frame, no background of its own, system font 14,
// `placeholder` shown while it is empty, named `name` for the tests. The screen colours its
// text where the background asks for it.
QLineEdit *plainField(QWidget *parent, const QRect &frame, const QString &placeholder,
                      const QString &name);
