#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a fresh application home, a quiet Qt, and a reader that takes
// numbers and pieces off the front of an input.
namespace fuzz {

// Points the application home at a new temporary folder, creates the application object
// (unless the target made its own) and silences Qt's messages, which would otherwise drown
// the fuzzer's own lines. FuzzStart.cpp's LLVMFuzzerInitialize calls only this.
void start();
// The temporary home made by start().
QString home();
// Aborts with `what` on the standard error: a broken promise of the code under test.
[[noreturn]] void fail(const char *what);
inline void check(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

// Takes small numbers and pieces off the front of the bytes; past the end it gives zeros and
// empty pieces, so every input, however short, is a valid one.
class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    quint32 u32()
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    qint64 i64()
    {
        quint64 v = 0;
        for (int i = 0; i < 8; ++i)
            v = v << 8 | byte();
        return qint64(v);
    }
    // At most `max` bytes.
    QByteArray bytes(size_t max)
    {
        const size_t n = std::min(max, m_size - m_pos);
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(n));
        m_pos += n;
        return out;
    }
    // A piece ended by a zero byte (or by the end of the input).
    QByteArray piece()
    {
        const size_t from = m_pos;
        while (m_pos < m_size && m_data[m_pos] != 0)
            ++m_pos;
        QByteArray out(reinterpret_cast<const char *>(m_data + from), qsizetype(m_pos - from));
        if (m_pos < m_size)
            ++m_pos;
        return out;
    }
    QByteArray rest() { return bytes(m_size - m_pos); }
    size_t left() const { return m_size - m_pos; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace fuzz
