// The virtual console's meter and time code streams: the groups the editor asked for, each
// sent on a fixed interval until it is stopped or not renewed, with levels made from a slow
// moving test signal. The meter points before the fader show the signal as it is; the point
// after the channel's on switch follows its fader and on state, for the inputs and for the
// mix, matrix and stereo outputs alike; a reduction meter follows its dynamics.
#pragma once

#include "ConsoleSysEx.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <map>

namespace zt4r::consolesim {

class ConsoleMemory;

class ConsoleMeters {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kIntervalMs = 100;
    // A request the editor does not renew (it does every 8000 ms) ends after this long.
    static constexpr int kRequestLifeMs = 12000;
    // The test signal: a level in dB that swings around kSignalDb with this period.
    static constexpr double kSignalDb = -18.0;
    static constexpr double kSwingDb = 6.0;
    static constexpr int kPeriodMs = 4000;
    // Meter bytes: 0 is kFloorDb or less, 127 is 0 dB, linear in dB between.
    static constexpr double kFloorDb = -72.0;
    // A reduction meter: 127 is no reduction, 0 is kReductionRangeDb.
    static constexpr double kReductionRangeDb = 30.0;

    explicit ConsoleMeters(const ConsoleMemory& memory);

    // A meter request (a stop ends every group) or a time code switch.
    void request(const ConsoleSysEx::TMeterRequest& request, Clock::time_point now);
    void setTimeCode(bool on, Clock::time_point now);
    // When the next messages are due; max while nothing streams.
    Clock::time_point nextDue() const;
    // The messages due at `now` (meter data of every group asked, the time code), and the
    // next due time set from there.
    QList<QByteArray> take(Clock::time_point now, uint8_t midiChannel);

    // The byte of a level in dB (the floor for minus infinity), and the level a meter of the
    // group shows now: the data of one block, position by position.
    static quint8 levelByte(double db);
    QByteArray blockLevels(int group, int block, Clock::time_point now) const;

private:
    double signalDb(int position, Clock::time_point now) const;
    quint8 reductionLevel(int dynamics, int channel, Clock::time_point now) const;
    // The byte of one meter: group, block (the meter point) and position (the channel).
    quint8 level(int group, int block, int position, Clock::time_point now) const;
    QByteArray meterData(int group, int block, Clock::time_point now, uint8_t midiChannel) const;

    const ConsoleMemory& m_memory;
    Clock::time_point m_origin;
    // (group, block) -> when the request ends unless renewed.
    std::map<std::pair<int, int>, Clock::time_point> m_requests;
    bool m_timeCode = false;
    Clock::time_point m_timeCodeStart {};
    Clock::time_point m_next = Clock::time_point::max();
};

} // namespace zt4r::consolesim
