// The time-out table of the console link and its scale.
#include "ConsoleTimeouts.h"

#include <atomic>
#include <cmath>

namespace ConsoleTimeouts {

namespace {

constexpr int kNominal[kCount] = {
    300, // kConsoleInformation
    500, // kModalRetry
    1500, // kSelectiveReception
    5000, // kConsoleNotResponding
    8000, // kMeterRenewal
    100, // kMeterUpdate
    200, // kMeterPointChange
    10000, // kLibraryReply
    15000, // kBulkRequest
    30000, // kBulkSend
    50, // kFastSyncSettle
    10, // kBulkRetryPause
    5, // kRecallPoll
    10000, // kCancelRecall
};

std::atomic<double> g_scale { 1.0 };

} // namespace

int nominalMs(Id id)
{
    return id >= 0 && id < kCount ? kNominal[id] : 0;
}

int ms(Id id)
{
    const double scaled = std::round(nominalMs(id) * g_scale.load());
    return scaled < 1 ? 1 : int(scaled);
}

void setScale(double factor)
{
    g_scale = factor > 0 ? factor : 1.0;
}

double scale()
{
    return g_scale;
}

} // namespace ConsoleTimeouts
