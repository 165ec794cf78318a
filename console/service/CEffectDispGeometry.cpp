// CEffectDisp's surround geometry: the rules of the room, doppler and rotation types and the
// bearing, frame limits, nearest point and cube roots they use.
#include "CEffectDisp.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace {

// Half-width of the allowed range around 63 for RoomRule. The closing shifts divide by 4096 with
// rounding to nearest. w = 30 from the top gives q = 1024 and 63; w = 29 from below gives q = 930
// and 57. RoomRule changes sides at 30, which keeps both divisors at 10 or more.
int HalfRange(int w, bool fromTop)
{
    const int q = fromTop ? 10240 / (w - 20) : 10240 / (40 - w);
    return std::max(0, (((q * 280 - 28735) >> 11) + 1) >> 1);
}

// Bit 13 of the first word is not part of the frame number, so it is masked off here and
// DopplerFrameLimits has to carry it over by itself.
uint32_t Frame(const EffectBlock& b, int k)
{
    return (b.values[k] & 0x1FFF) << 14 | (b.values[k + 1] & 0x3FFF);
}

} // namespace

// Whole degrees clockwise from +y, found by looking up the angle within one eighth of the circle
// and unfolding it by quadrant. (3, 4) reads entry 128 * 3 / 4 = 96, which is 37, and returns 37;
// (4, 3) reads the same entry and returns 90 - 37 = 53. A point just left of +y, such as (-1,
// 200), gives 360 and not 0, so callers reduce the result.
int CEffectDisp::AngleOf(int x, int y)
{
    if (x == 0)
        return y >= 1 ? 0 : 180;
    static int table[129];
    static const bool filled = [] {
        for (int i = 0; i <= 128; ++i)
            table[i] = int(std::lround(std::atan(i / 128.0) * 180 / M_PI));
        return true;
    }();
    (void)filled;
    const int64_t ax = std::abs(int64_t(x)), ay = std::abs(int64_t(y));
    const int64_t s = std::min(ax, ay), l = std::max(ax, ay);
    const int a = table[(128 * s) / l];
    if (x > 0) {
        if (y > x)
            return a;
        if (y >= 0)
            return 90 - a;
        return ay <= ax ? 90 + a : 180 - a;
    }
    if (y < 0)
        return ay >= ax ? 180 + a : 270 - a;
    return y <= ax ? 270 + a : 360 - a;
}

// Halley's iteration on |x|. It starts at or above the root and moves down, so the first step that
// no longer gets smaller marks the limit of the precision. From 8 the first step goes to about
// 4.09, then on towards 2.
double CEffectDisp::CubeRootEstimate(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x == 0 ? 0 : x;
    const double v = std::fabs(x);
    double y = std::max(v, 1.0);
    for (int i = 0; i < 2000; ++i) {
        const double next = y + (v - y * y * y) / (v / y + 2 * y * y);
        if (!(next < y))
            break;
        y = next;
    }
    return x < 0 ? -y : y;
}

// One Newton step sharpens the estimate. Zero has to leave early, because its estimate of 0 would
// be divided by.
double CEffectDisp::CubeRoot(double x)
{
    if (x == 0)
        return 0;
    const double y = CubeRootEstimate(x);
    return (x / (y * y) + 2 * y) / 3;
}

// Keeps the third frame from 0 to 71999 after the first and the second within 720000 of it on
// either side. k is the value just changed: moving the first frame (16 or 17) pulls the other two
// onto it.
int CEffectDisp::DopplerFrameLimits(int k, EffectBlock* b)
{
    int64_t f1 = Frame(*b, 16), f2 = Frame(*b, 18), f3 = Frame(*b, 20);
    f1 = std::min<int64_t>(f1, 51119999);
    if (k == 16 || k == 17)
        f2 = f3 = f1;
    f3 = std::clamp<int64_t>(f3, f1, f1 + 71999);
    // The lower bound stops at frame 0 instead of wrapping round to the top.
    f2 = std::clamp<int64_t>(f2, std::max<int64_t>(f1 - 720000, 0), f1 + 720000);
    f2 = std::min<int64_t>(f2, 51839999);
    // The first frame is split again as Frame joins it: 51119999 becomes 3120 and 1919. Bit 13 of
    // the old word survives in this word only.
    b->values[16] = uint32_t((f1 >> 14) | (b->values[16] & 0x2000));
    b->values[17] = uint32_t(f1 & 0x3FFF);
    b->values[18] = uint32_t(f2 >> 14);
    b->values[19] = uint32_t(f2 & 0x3FFF);
    b->values[20] = uint32_t(std::min<int64_t>(f3, 51191999) >> 14);
    b->values[21] = uint32_t(f3 >= 51192000 ? 8383 : f3 & 0x3FFF);
    return 0;
}

// Finds the point nearest the origin on a line or parabola through (px, py), turned by theta. The
// origin is first expressed in the curve's own axes as (u, v). With values 4 to 7 at 3300, 3250,
// 180 and 64 the curve is a level line, the nearest point is (0, 50), and 6400 and 6450 are
// stored.
int CEffectDisp::DopplerNearestPoint(EffectBlock* b)
{
    // The values are positions, an angle and a curvature around their centres; raw words are
    // taken as they are, in double precision.
    const double px = double(b->values[4]) - 3200, py = double(b->values[5]) - 3200;
    const double theta = (180 - double(b->values[6])) * M_PI / 180;
    const double c = double(b->values[7]);
    // 64 is a straight line and the curvature grows by a factor of 2 for every 8 steps away from
    // it, with opposite signs on the two sides: 0 gives -0.0025 and 128 gives 0.0025.
    const double a = c == 64 ? 0
        : c < 64             ? -0.005 * std::pow(2.0, (-8 - c) * 0.125)
                             : 0.005 * std::pow(2.0, (c - 136) * 0.125);
    const double u = -std::cos(theta) * px - std::sin(theta) * py;
    const double v = std::sin(theta) * px - std::cos(theta) * py;
    float t = float(u), h = 0;
    if (a != 0) {
        // Setting the derivative of dist to zero gives x^3 + p * x - q = 0. The sign of D tells
        // whether this cubic has one real root or three.
        const double p = (1 - 2 * a * v) / (2 * a * a), q = u / (2 * a * a);
        const double D = q * q / 4 + p * p * p / 27;
        auto dist = [&](double x) { return (a * x * x - v) * (a * x * x - v) + (x - u) * (x - u); };
        double tt;
        if (D >= 0)
            tt = CubeRoot(std::sqrt(D) + q / 2) - CubeRoot(std::sqrt(D) - q / 2);
        else {
            using C = std::complex<double>;
            // With D below 0 the three real roots come out of complex cube roots. w turns them by
            // a third of a circle, and the imaginary parts cancel except for rounding, which the
            // 1e-10 test allows for.
            const C w1 = std::pow(C(q / 2, std::sqrt(-D)), 1.0 / 3),
                    w2 = std::pow(C(q / 2, -std::sqrt(-D)), 1.0 / 3);
            const C w(-0.5, std::sqrt(3.0) / 2);
            const C cand[3] = { w1 * w + w2 * w * w, w1 * w * w + w2 * w, w1 + w2 };
            double d[3];
            constexpr double kFar = std::numeric_limits<double>::infinity();
            for (int i = 0; i < 3; ++i)
                d[i] = std::fabs(cand[i].imag()) >= 1e-10 ? kFar : dist(cand[i].real());
            if (d[0] == kFar && d[1] == kFar && d[2] == kFar)
                return -1;
            auto close = [](double x, double y) { return std::fabs(x - y) < 1; };
            const double A = cand[0].real(), B = cand[1].real(), Cc = cand[2].real();
            if (d[0] > d[2] && d[1] > d[2] && !close(d[0], d[2]) && !close(d[1], d[2]))
                tt = Cc;
            else if (close(d[0], d[2]) && d[1] > d[2] && !close(d[1], d[2]))
                tt = d[0] < d[2] ? A : Cc;
            else if (close(d[1], d[2]) && d[0] > d[2] && !close(d[0], d[2]))
                tt = d[1] < d[2] ? B : Cc;
            else
                tt = d[0] < d[1] ? A : B;
        }
        t = float(tt);
        h = float(a * t * t);
    }
    const double X = std::cos(theta) * t - std::sin(theta) * h + px;
    const double Y = std::sin(theta) * t + std::cos(theta) * h + py;
    // Raw parameters can leave no finite point: nothing changes then.
    if (!std::isfinite(X) || !std::isfinite(Y))
        return -1;
    // Far points are held at the 16-bit ends instead of an undefined conversion.
    auto to16 = [](double z) {
        return uint32_t(uint16_t(std::clamp(std::trunc(z + 6400), 0.0, 65535.0)));
    };
    b->values[26] = to16(X);
    b->values[27] = to16(Y);
    return 0;
}

int32_t CEffectDisp::RoomRule(int k, EffectBlock* block) const
{
    if (block->type != 62)
        return kOk;
    auto v16 = [&](int i) { return int(uint16_t(block->values[i])); };
    uint32_t* b = block->values;
    // Restores value 21 <= value 22 <= value 20. A zero in 22 is raised to 21 instead of pulling
    // 21 down; 20 is settled last because 22 may just have grown.
    if (k >= 20 && k <= 22) {
        if (v16(21) > v16(22)) {
            if (v16(22) != 0)
                b[21] = b[22];
            else
                b[22] = b[21];
        }
        if (v16(22) > v16(20))
            b[20] = b[22];
    }
    if (k == 0 || k == 1 || k == 4 || k == 5 || k == 9 || k == 12 || k == 13) {
        const int w = v16(9);
        int hx = 63, hy = 63;
        if (w >= 30)
            hy = HalfRange(w, true);
        else
            hx = HalfRange(w, false);
        auto cx = [&](int x) { return std::clamp(x, 63 - hx, 63 + hx); };
        auto cy = [&](int y) { return std::clamp(y, 63 - hy, 63 + hy); };
        // The limited positions serve the bearings only; the stored ones stay as entered.
        // Coinciding points have no bearing, so the old angles are kept.
        const int Px = cx(v16(1)), Py = cy(v16(0)), Qx = cx(v16(5)), Qy = cy(v16(4));
        if (Px != Qx || Py != Qy) {
            // 630 is 270 plus a full turn, which keeps the difference positive for each angle up
            // to 360. A target straight along +x has angle 90 and gives 540 % 360 = 180.
            if (b[12] == 2)
                b[2] = uint32_t((630 - AngleOf(Qx - Px, Qy - Py)) % 360);
            if (b[13] == 2)
                b[6] = uint32_t((630 - AngleOf(Px - Qx, Py - Qy)) % 360);
        }
    }
    // While the link is on, the value just changed is copied to its partner. When the link itself
    // is switched on, 24 wins over 25.
    if ((k == 24 || k == 25) && b[26] == 1)
        b[24] = b[25] = b[k];
    if (k == 26 && b[26] == 1)
        b[25] = b[24];
    return kOk;
}

int32_t CEffectDisp::DopplerRule(int k, EffectBlock* block) const
{
    if (block->type != 63)
        return kOk;
    uint32_t* b = block->values;
    // The limits run before the nearest point, so that step sees the corrected block. Its answer
    // is not needed: on -1 values 26 and 27 simply stay as they were.
    if (k >= 16 && k <= 21)
        DopplerFrameLimits(k, block);
    if (k == 0 || (k >= 4 && k <= 7) || (k >= 18 && k <= 21))
        DopplerNearestPoint(block);
    if ((k == 12 || k == 13) && b[14] == 1)
        b[12] = b[13] = b[k];
    if (k == 14 && b[14] == 1)
        b[13] = b[12];
    return kOk;
}

int32_t CEffectDisp::RotationRule(int k, EffectBlock* block) const
{
    if (block->type != 64)
        return kOk;
    uint32_t* b = block->values;
    if (k == 0 || k == 1) {
        static const int kSteps[] = { 1, 2, 3, 6, 10, 20, 30, 45, 60, 90, 120 };
        // A raw step index beyond the table takes the largest step.
        const int step = kSteps[std::min<uint32_t>(b[1], 10)];
        const int angle = int(uint16_t(b[0]));
        // Rounds to the nearest multiple of the step and wraps at the full turn. With step 30, 344
        // becomes 330, while 350 becomes 365 % 360 = 5 and then 0.
        b[0] = uint32_t(((step / 2 + angle) % 360) / step * step);
    }
    if ((k == 26 || k == 27) && b[28] == 1)
        b[26] = b[27] = b[k];
    if (k == 28 && b[28] == 1)
        b[27] = b[26];
    return kOk;
}
