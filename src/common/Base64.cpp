/*
 * Decodes Base64 in two passes over the same input: the first validates and sizes it, the second
 * writes. A bad character or a short buffer therefore ends the call before any output byte is
 * touched. decodeString() uses this by calling decode() twice, once without a buffer to learn the
 * size and once to fill it.
 */
#include "Base64.h"

namespace {

// 6-bit value of a Base64 character; 64 for "=", -1 for anything else.
int valueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 64;
    return -1;
}

} // namespace

int Base64::decode(unsigned char *output, std::size_t *outputLength, const unsigned char *input,
                   std::size_t inputLength)
{
    // First pass: check everything and count the characters that carry data.
    std::size_t count = 0;
    int padding = 0;
    for (std::size_t i = 0; i < inputLength; ++i) {
        const unsigned char c = input[i];
        if (c == '\r') {
            // A carriage return counts only as the first half of a line break; alone or at the end
            // of the input it makes the text invalid.
            if (i + 1 < inputLength && input[i + 1] == '\n') {
                ++i;
                continue;
            }
            return InvalidCharacter;
        }
        if (c == '\n')
            continue;
        const int v = valueOf(c);
        if (v < 0)
            return InvalidCharacter;
        if (v == 64) {
            if (++padding > 2)
                return InvalidCharacter;
        } else if (padding > 0) {
            // Once a "=" has been seen, only another "=" or line breaks may follow, so "TQ=A" is
            // refused.
            return InvalidCharacter;
        }
        ++count;
    }
    if (count == 0)
        return Done;
    // Padding is counted too, so this is an upper bound: "TQ==" has count 4 and asks for (24 + 7)
    // / 8 = 3 bytes, though one is written.
    const std::size_t needed = (6 * count + 7) / 8;
    if (!output || *outputLength < needed) {
        *outputLength = needed;
        return BufferTooSmall;
    }

    // Second pass: every group of four characters gives three bytes, fewer when padded.
    std::size_t written = 0;
    unsigned int bits = 0;
    int inGroup = 0;
    int groupBytes = 3;
    for (std::size_t i = 0; i < inputLength; ++i) {
        const unsigned char c = input[i];
        // The first pass has proved that each carriage return here belongs to a line break.
        if (c == '\r' || c == '\n')
            continue;
        int v = valueOf(c);
        if (v == 64) {
            // Padding adds six zero bits to keep the group aligned and takes one byte off its
            // output. In "TQ==" the values 19, 16, 0, 0 leave groupBytes at 1, and bits >> 16
            // gives 77, "M".
            v = 0;
            --groupBytes;
        }
        bits = (bits << 6) | unsigned(v);
        if (++inGroup == 4) {
            if (groupBytes > 0)
                output[written++] = static_cast<unsigned char>(bits >> 16);
            if (groupBytes > 1)
                output[written++] = static_cast<unsigned char>(bits >> 8);
            if (groupBytes > 2)
                output[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            inGroup = 0;
            groupBytes = 3;
        }
    }
    *outputLength = written;
    return Done;
}

QByteArray Base64::decodeString(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const auto *input = reinterpret_cast<const unsigned char *>(bytes.constData());
    std::size_t length = 0;
    // With no buffer, valid text that holds characters to decode must report BufferTooSmall; Done
    // here means there was nothing to decode.
    if (decode(nullptr, &length, input, std::size_t(bytes.size())) != BufferTooSmall)
        return QByteArray();
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (decode(reinterpret_cast<unsigned char *>(out.data()), &length, input,
               std::size_t(bytes.size()))
        != Done)
        return QByteArray();
    // Drops the spare bytes of the upper bound, now that length holds the count written.
    out.truncate(qsizetype(length));
    return out;
}
