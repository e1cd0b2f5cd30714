/*
 * Shortens an overlong line edit through cut() and leaves a fitting text, cursor included,
 * untouched.
 */
#include "TextLimit.h"

#include <QLineEdit>

namespace TextLimit {

bool apply(QLineEdit *field, int limit)
{
    if (!field || field->text().size() <= limit)
        return false;
    field->setText(cut(field->text(), limit));
    return true;
}

} // namespace TextLimit
