// Fuzzes the editor file and the session stream readers: a file the load test refuses is
// refused by the read as well, and a refused or failed read leaves every memory block, the
// preferences and the layout as they were.
#include "DocumentFuzzSupport.h"
#include "PluvoIMemAPIQObject.h"

#include <cstddef>
#include <cstdint>

using namespace zt4r::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the editor file (index 0) or the session stream (index 2), which
    // hold the same items.
    const int fileType = (data[0] & 1) ? 2 : 0;
    PluvoIMemAPI* model = documentModel();
    PluvoIMemAPIQObject* document = model->companion();
    expectRefusalChangesNothing(
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)),
        [&](QDataStream& s) { return document->DSL_loadTest(s, 0); },
        [&](QDataStream& s) { return document->DSL_readDocument(s, fileType); },
        [&] { return documentSnapshot(model, BulkBlocks::kConsoleFile); });
    return 0;
}
