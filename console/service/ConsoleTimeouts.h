// Every time the console link waits for: one table, and a scale that tests set to run the
// same sequences faster.
#pragma once

namespace ConsoleTimeouts {

enum Id {
    kConsoleInformation, // a console information request of the synchronisation (300 ms)
    kModalRetry, // a window rebuild postponed under a dialog (500 ms)
    kSelectiveReception, // from the last library mark to the selective transfer (1500 ms)
    kConsoleNotResponding, // without keep-alive the console counts as gone (5000 ms)
    kMeterRenewal, // meter requests are renewed (8000 ms)
    kMeterUpdate, // meter levels go to the windows (100 ms)
    kMeterPointChange, // a changed meter point reaches the meters (200 ms)
    kLibraryReply, // a library function's reply and parameter lists (10000 ms)
    kBulkRequest, // one requested block (15000 ms)
    kBulkSend, // one sent bulk packet (30000 ms)
    kFastSyncSettle, // from switching the fast transfer to reading back what the console took (50 ms)
    kBulkRetryPause, // before a sent block is tried again (10 ms)
    kRecallPoll, // the caller's turn of event processing while a synchronisation runs (5 ms)
    kCancelRecall, // a cancelled synchronisation is given this long to end (10000 ms)
    kCount
};

// The time of one wait in milliseconds, scaled; never below 1.
int ms(Id id);
// The time as the console's protocol gives it, unscaled.
int nominalMs(Id id);

// Test hook: every time is multiplied by factor (1 by default). Set it before the model is
// made; timers already running keep their time.
void setScale(double factor);
double scale();

} // namespace ConsoleTimeouts
