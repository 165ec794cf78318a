// Fuzzes the user key file reader: a file the load test refuses is refused by the read as
// well, and a refused or failed read leaves the user's blocks, the preferences and the layout
// as they were.
#include "CUserKeyFile.h"
#include "DocumentFuzzSupport.h"

#include <cstddef>
#include <cstdint>

using namespace zt4r::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PluvoIMemAPI* model = documentModel();
    CUserKeyFile* document = model->userKeyDocument();
    expectRefusalChangesNothing(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
        [&](QDataStream& s) { return document->DSL_loadTest(s, 0); },
        [&](QDataStream& s) { return document->DSL_readDocument(s, 0); },
        [&] { return documentSnapshot(model, BulkBlocks::kUserKey); });
    return 0;
}
