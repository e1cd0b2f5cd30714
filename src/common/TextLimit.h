#pragma once

#include <QString>

// Length limits of typed texts. Lengths count UTF-16 code units, as the texts store them.
namespace TextLimit {

// The text cut to at most `limit` code units. A cut that would fall between the two halves
// of a surrogate pair drops the whole character instead, so the result is never a broken
// character. A text within the limit comes back unchanged.
QString cut(const QString &text, int limit);

// Cuts a field's text in place when it is longer than `limit`; true when it was cut. The
// field is a pointer, plain or guarded, to anything with text() and setText(), such as a line
// edit: a template, so this GUI-free library needs no widgets for it.
template<typename FieldPointer> bool apply(const FieldPointer &field, int limit)
{
    if (!field || field->text().size() <= limit)
        return false;
    field->setText(cut(field->text(), limit));
    return true;
}

} // namespace TextLimit
