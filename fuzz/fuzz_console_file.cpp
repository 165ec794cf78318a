// Fuzzes the console file reader: a file the load test refuses is refused by the read as well,
// and a refused or failed read leaves every memory block, the preferences and the layout as
// they were.
#include "DocumentFuzzSupport.h"
#include "PluvoIMemAPIQObject.h"

#include <cstddef>
#include <cstdint>

using namespace zt4r::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PluvoIMemAPI* model = documentModel();
    PluvoIMemAPIQObject* document = model->companion();
    expectRefusalChangesNothing(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
        [&](QDataStream& s) { return document->DSL_loadTest(s, 1); },
        [&](QDataStream& s) { return document->DSL_readDocument(s, 1); },
        [&] { return documentSnapshot(model, BulkBlocks::kConsoleFile); });
    return 0;
}
