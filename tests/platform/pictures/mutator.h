#pragma once

// Damaged copies of good files for the readers' fuzz tests, the same every
// run for a seed.

#include <QByteArray>
#include <random>

namespace picture_test {

// Damage of the kinds files meet: bits flipped, bytes set to telling
// values, the end cut off, a run repeated or dropped, bytes inserted.
class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    QByteArray operator()(QByteArray bytes)
    {
        const int edits = 1 + int(m_random() % 4);
        for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
            const qsizetype at = qsizetype(m_random() % quint64(bytes.size()));
            switch (m_random() % 6) {
            case 0:
                bytes[at] = char(bytes[at] ^ (1 << (m_random() % 8)));
                break;
            case 1: {
                static const char telling[] = {0, 1, char(0x7f), char(0x80), char(0xff)};
                bytes[at] = telling[m_random() % sizeof(telling)];
                break;
            }
            case 2:
                bytes.truncate(at);
                break;
            case 3:
                bytes.insert(at, bytes.mid(at, qsizetype(m_random() % 64)));
                break;
            case 4:
                bytes.remove(at, qsizetype(m_random() % 16));
                break;
            default:
                bytes.insert(at, QByteArray(int(1 + m_random() % 8), char(m_random())));
                break;
            }
        }
        return bytes;
    }

    quint32 next() { return quint32(m_random()); }

private:
    std::mt19937 m_random;
};

} // namespace picture_test
