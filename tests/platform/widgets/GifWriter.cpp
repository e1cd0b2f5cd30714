/*
 * Turns a list of images into the bytes of an animated GIF, and makes plain one-colour images to
 * feed it. The encoder writes the header, palette and optional loop block once, then maps the
 * pixels of each frame to palette indexes and hands them to the LZW coder, which appends to the
 * same output. The palette and the index formula must stay in step, because no frame carries a
 * palette of its own.
 */
#include "GifWriter.h"

#include <vector>

namespace {

void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

int cubeLevel(int component)
{
    // Rounds to the nearest of six levels, 0 to 5: 25 gives 252 / 255 = 0, 26 gives 257 / 255 = 1
    // and 255 gives 5.
    return (component * 5 + 127) / 255;
}

// Variable-width LZW as GIF wants it: codes packed from the low bit up, in blocks of 255.
class LzwPacker
{
public:
    explicit LzwPacker(QByteArray &out)
        : m_out(out)
    { }
    void code(unsigned value, int bits)
    {
        // Fewer than 8 bits are left over from the last call, so with codes of at most 12 bits the
        // buffer cannot overflow.
        m_bits |= quint64(value) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            byte(quint8(m_bits & 0xff));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void finish()
    {
        // The last partial byte goes out padded with zero bits; the zero after the blocks ends the
        // image data.
        if (m_count > 0)
            byte(quint8(m_bits & 0xff));
        if (!m_block.isEmpty())
            flushBlock();
        m_out.append('\0');
    }

private:
    void byte(quint8 b)
    {
        m_block.append(char(b));
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray &m_out;
    QByteArray m_block;
    quint64 m_bits = 0;
    int m_count = 0;
};

void encodePixels(QByteArray &out, const std::vector<quint8> &pixels)
{
    constexpr unsigned clearCode = 256;
    constexpr unsigned endCode = 257;
    // The table maps (prefix code, next pixel) to a code; a generation stamp empties it
    // without clearing four megabytes at every reset.
    static std::vector<quint32> stamps(4096 * 256, 0);
    static std::vector<quint16> codes(4096 * 256, 0);
    static quint32 generation = 0;

    out.append(char(8));
    LzwPacker packer(out);
    int codeSize = 9;
    unsigned maxCode = endCode;
    // Stamps start at 0, so the generation must move on before the first lookup, or empty entries
    // would count as filled. This also drops the entries of the previous frame.
    ++generation;
    packer.code(clearCode, codeSize);
    unsigned prefix = pixels.front();
    for (size_t i = 1; i < pixels.size(); ++i) {
        const unsigned next = pixels[i];
        const size_t key = size_t(prefix) * 256 + next;
        if (stamps[key] == generation) {
            prefix = codes[key];
            continue;
        }
        packer.code(prefix, codeSize);
        stamps[key] = generation;
        codes[key] = quint16(++maxCode);
        // Code 512 does not fit in 9 bits, so adding it widens the codes that follow to 10.
        if (maxCode >= (1u << codeSize))
            ++codeSize;
        // 4095 is the last code that fits in 12 bits, so the table starts again here.
        if (maxCode == 4095) {
            packer.code(clearCode, codeSize);
            ++generation;
            codeSize = 9;
            maxCode = endCode;
        }
        prefix = next;
    }
    packer.code(prefix, codeSize);
    packer.code(endCode, codeSize);
    packer.finish();
}

} // namespace

QByteArray GifWriter::encode(const QList<QImage> &frames, int delayCs, int loops)
{
    QByteArray out;
    if (frames.isEmpty())
        return out;
    const int width = frames.first().width();
    const int height = frames.first().height();
    out.append("GIF89a");
    put16(out, width);
    put16(out, height);
    out.append(char(0xf7));
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        // Index 180 gives 180 / 36 = 5, so red 255 with green and blue 0. Entries 216 to 255 are
        // black filler up to the 256 the header announces.
        const int r = i < 216 ? (i / 36) * 51 : 0;
        const int g = i < 216 ? (i / 6 % 6) * 51 : 0;
        const int b = i < 216 ? (i % 6) * 51 : 0;
        out.append(char(r));
        out.append(char(g));
        out.append(char(b));
    }
    if (loops >= 0) {
        out.append("\x21\xff\x0b"
                   "NETSCAPE2.0\x03\x01");
        put16(out, loops);
        out.append('\0');
    }
    std::vector<quint8> pixels(size_t(width) * height);
    for (const QImage &frame : frames) {
        // Frames of another size are stretched to the first one's, without keeping their
        // proportions.
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB32).scaled(width, height);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                pixels[size_t(y) * width + x] = quint8(
                    cubeLevel(qRed(p)) * 36 + cubeLevel(qGreen(p)) * 6 + cubeLevel(qBlue(p)));
            }
        }
        out.append("\x21\xf9\x04\x04", 4);
        put16(out, delayCs);
        out.append('\0');
        out.append('\0');
        out.append(char(0x2c));
        put16(out, 0);
        put16(out, 0);
        put16(out, width);
        put16(out, height);
        out.append('\0');
        encodePixels(out, pixels);
    }
    out.append(char(0x3b));
    return out;
}

QList<QImage> GifWriter::solidFrames(const QList<QColor> &colours, int size)
{
    QList<QImage> frames;
    for (const QColor &colour : colours) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(colour);
        frames.append(image);
    }
    return frames;
}
