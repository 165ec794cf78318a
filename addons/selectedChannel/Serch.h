// Serch<T>: picks one of four values (input, mix, matrix, stereo) by a channel-kind bit set.
#pragma once

#include <QString>

template <class T> class Serch {
public:
    virtual ~Serch() = default;

    // The value standing for no channel kind.
    static T none();

    // table: four values in the order input, mix, matrix, stereo. kinds: 1 input channel,
    // 2 stereo input, 8 mix, 16 matrix, 32 stereo, 64 mono. A null table or out gives false
    // and leaves out alone; no kind gives false with out set to none().
    bool pick(const T* table, T* out, unsigned char kinds) const
    {
        if (!table || !out)
            return false;
        *out = none();
        static constexpr unsigned char groups[4] = { 7, 8, 16, 96 };
        for (int i = 0; i < 4; ++i) {
            if (kinds & groups[i]) {
                *out = table[i];
                return true;
            }
        }
        return false;
    }
};

template <> inline short Serch<short>::none()
{
    return -1;
}

template <> inline QString Serch<QString>::none()
{
    return QString(QChar(0xFF));
}
