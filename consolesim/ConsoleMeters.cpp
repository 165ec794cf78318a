// The virtual console's meter and time code streams.
#include "ConsoleMeters.h"

#include "ConsoleMemory.h"
#include "MeterAddress.h"
#include "ValueTables.h"
#include "mem_desc_names.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zt4r::consolesim {

using namespace ConsoleSysEx;
using namespace std::chrono;

namespace {

// The dynamics element whose on state drives a reduction meter of an input; 0 for none.
int inputDynamicsOf(int block)
{
    // level() takes the result as a condition, so 0 can mean none only while neither dynamics
    // element is numbered 0.
    switch (block) {
    case kMeterInDYN1GR:
        return kInputDynamics1;
    case kMeterInDYN2GR:
        return kInputDynamics2;
    default:
        return 0;
    }
}

// The fader and on switch of the channels a level meter group measures, and its one meter
// point after them (the others lie before the fader and show the signal as it is).
struct FaderPath {
    int group;
    int postOnBlock;
    int onElement;
    int faderElement;
};
// Groups 1 to 3 share one post-on block but each has its own switch and fader, so a row is found
// by group. A group without a row shows the plain signal.
constexpr FaderPath kFaderPaths[] = {
    { 0, kMeterInPostOn, kInputOn, kInputFader },
    { 1, kMeterOutPostOn, kMixOn, kMixFader },
    { 2, kMeterOutPostOn, kMatrixOn, kMatrixFader },
    { 3, kMeterOutPostOn, kStereoOn, kStereoFader },
};

const FaderPath* faderPathOf(int group)
{
    for (const FaderPath& path : kFaderPaths)
        if (path.group == group)
            return &path;
    return nullptr;
}

// The bytes of group 16's blocks: no indicator lit.
constexpr int kIndicatorBlockBytes = 4;

} // namespace

// The memory is held by reference and must outlive the meters. The time of construction is the
// zero phase of signalDb().
ConsoleMeters::ConsoleMeters(const ConsoleMemory& memory)
    : m_memory(memory)
    , m_origin(Clock::now())
{
}

void ConsoleMeters::request(const TMeterRequest& request, Clock::time_point now)
{
    // A stop drops all requests, whichever group it names; the time code runs on.
    if (request.stop) {
        m_requests.clear();
    } else if (request.group >= 0 && request.group < MeterAddress::kGroupCount) {
        // Asking again for the same group and block extends that request's life instead of adding
        // a second stream.
        m_requests[{ request.group, request.block }] = now + milliseconds(kRequestLifeMs);
    }
    // A time of max() means that nothing is running, and only then does a request start the stream
    // at once. A running stream keeps its beat, so frequent renewals don't cause extra messages.
    if (!m_requests.empty() && m_next == Clock::time_point::max())
        m_next = now;
}

void ConsoleMeters::setTimeCode(bool on, Clock::time_point now)
{
    // Only the step from off to on restarts the count; switching on again leaves a running time
    // code as it is.
    if (on && !m_timeCode)
        m_timeCodeStart = now;
    m_timeCode = on;
    if (on && m_next == Clock::time_point::max())
        m_next = now;
}

ConsoleMeters::Clock::time_point ConsoleMeters::nextDue() const
{
    return m_next;
}

QList<QByteArray> ConsoleMeters::take(Clock::time_point now, uint8_t midiChannel)
{
    QList<QByteArray> out;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        // A request that ends exactly now is no longer answered. erase() returns the next element,
        // so the loop must not step again.
        if (it->second <= now) {
            it = m_requests.erase(it);
            continue;
        }
        const QByteArray m = meterData(it->first.first, it->first.second, now, midiChannel);
        if (!m.isEmpty())
            out.append(m);
        ++it;
    }
    if (m_timeCode) {
        // Hours, minutes, seconds and frames (30 a second) since the switch came on.
        const auto frames = duration_cast<milliseconds>(now - m_timeCodeStart).count() * 30 / 1000;
        // After 3,725,500 ms there are 111,765 frames, which gives 1 hour, 2 minutes, 5 seconds
        // and 15 frames. The hours wrap to 0 after 23.
        const uint8_t data[4] = { uint8_t(frames / (30 * 3600) % 24),
            uint8_t(frames / (30 * 60) % 60), uint8_t(frames / 30 % 60), uint8_t(frames % 30) };
        uint8_t buf[16];
        const int n = buildTimeCodeData(buf, sizeof buf, midiChannel, data, 4);
        if (n > 0)
            out.append(QByteArray(reinterpret_cast<const char*>(buf), n));
    }
    // Counted from now rather than from the last due time, so a late call shifts the beat instead
    // of causing a burst. With nothing left to send, max() makes the stream idle again.
    m_next = m_requests.empty() && !m_timeCode ? Clock::time_point::max()
                                               : now + milliseconds(kIntervalMs);
    return out;
}

quint8 ConsoleMeters::levelByte(double db)
{
    // Infinities and NaN are caught here because lround() has no defined result for them.
    if (!std::isfinite(db) || db <= kFloorDb)
        return 0;
    // With a negative floor, the span from kFloorDb to 0 dB is spread over 0 to 127: halfway gives
    // 63.5, rounded to 64, and levels above 0 dB stay at 127.
    return quint8(std::clamp(std::lround((db - kFloorDb) * 127.0 / -kFloorDb), 0L, 127L));
}

double ConsoleMeters::signalDb(int position, Clock::time_point now) const
{
    const double t = duration<double, std::milli>(now - m_origin).count() / kPeriodMs;
    // Each position lags its neighbour by 0.4 radians, so about 16 positions show one full wave.
    // The group plays no part, so equal positions of different groups swing together.
    return kSignalDb + kSwingDb * std::sin(2 * std::numbers::pi * t + 0.4 * position);
}

quint8 ConsoleMeters::reductionLevel(int dynamics, int channel, Clock::time_point now) const
{
    if (m_memory.value(dynamics, kDynaOn, channel) == 0)
        return 127;
    // The reduction follows the signal above its middle, 0 to 2 * kSwingDb.
    const double reduction = signalDb(channel, now) - (kSignalDb - kSwingDb);
    // The scale is inverted: no reduction gives 127, half of kReductionRangeDb gives 64, and the
    // full range or more gives 0.
    return quint8(std::lround(127.0 * (1.0 - std::clamp(reduction / kReductionRangeDb, 0.0, 1.0))));
}

quint8 ConsoleMeters::level(int group, int block, int position, Clock::time_point now) const
{
    // Input reduction meters are handled first because they follow the dynamics' on state;
    // inverted meters of the other groups stay at 127.
    if (group == 0) {
        if (const int dynamics = inputDynamicsOf(block))
            return reductionLevel(dynamics, position, now);
    } else if (MeterAddress::meter(MeterAddress::group(group).element, block, position).inverted) {
        return 127; // no reduction
    }
    const double signal = signalDb(position, now);
    const FaderPath* path = faderPathOf(group);
    if (!path || block != path->postOnBlock)
        return levelByte(signal);
    if (m_memory.value(path->onElement, kChannelOn, position) == 0)
        return 0;
    const int fader = ValueTables::faderLevel(m_memory.value(path->faderElement, kFader, position));
    if (fader <= ValueTables::kMinusInfinity)
        return 0;
    // The fader level is in hundredths of a dB, so -1000 lowers the signal by 10 dB.
    return levelByte(signal + fader / 100.0);
}

QByteArray ConsoleMeters::blockLevels(int group, int block, Clock::time_point now) const
{
    const MeterAddress::TGroup& g = MeterAddress::group(group);
    QByteArray levels;
    for (int q = 0; q < g.positions; ++q)
        levels.append(char(level(group, block, q, now)));
    return levels;
}

QByteArray ConsoleMeters::meterData(
    int group, int block, Clock::time_point now, uint8_t midiChannel) const
{
    const MeterAddress::TGroup& g = MeterAddress::group(group);
    QByteArray data;
    if (group == MeterAddress::kIndicatorGroup) {
        const int blocks = block == MeterAddress::kAllBlocks ? g.blocks : 1;
        data = QByteArray(blocks * kIndicatorBlockBytes, '\0');
    } else if (block == MeterAddress::kAllBlocks) {
        // Position-major: every block for a position before the next position.
        QList<QByteArray> blocks;
        // The levels are made block by block, then interleaved. Two blocks, A and B, with three
        // positions are sent as A0 B0 A1 B1 A2 B2.
        for (int b = 0; b < g.blocks; ++b)
            blocks.append(blockLevels(group, b, now));
        for (int q = 0; q < g.positions; ++q)
            for (const QByteArray& levels : std::as_const(blocks))
                data.append(levels.at(q));
    } else if (block < g.blocks) {
        data = blockLevels(group, block, now);
    } else {
        return {};
    }
    QByteArray message(data.size() + 16, Qt::Uninitialized);
    const int n = buildMeterData(reinterpret_cast<uint8_t*>(message.data()), int(message.size()),
        midiChannel, group, block, MeterAddress::kFromStart,
        reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()));
    // Cuts off the unused part of the 16 spare bytes. If building failed, the message becomes
    // empty and take() leaves it out.
    message.truncate(std::max(n, 0));
    return message;
}

} // namespace zt4r::consolesim
