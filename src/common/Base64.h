#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// A strict Base64 decoder with numeric results, for texts that may carry line breaks.
class Base64
{
public:
    enum Result : int {
        Done = 0,
        BufferTooSmall = -16, // `outputLength` now holds the size needed
        InvalidCharacter = -18,
    };

    // The decoded bytes of `text` (its UTF-8 bytes up to a zero byte); empty when the text
    // is not valid Base64 or holds no Base64 character.
    static QByteArray decodeString(const QString &text);

    // Decodes `input` into `output` (which may be null). `outputLength` gives the buffer's
    // size and receives the number of bytes written, or the size needed. Line feeds and
    // carriage-return line-feed pairs are skipped; a last group of fewer than four
    // characters is dropped. Nothing is written unless the whole input is valid.
    static int decode(unsigned char *output, std::size_t *outputLength, const unsigned char *input,
                      std::size_t inputLength);
};
