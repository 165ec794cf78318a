// Block images and library entries copied between the console memory and documents or dumps:
// MAPI_getBlockData, MAPI_setBlockData and the check that runs before any write.
#include "PluvoIMemAPI.h"

#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "TEngineBlocks.h"
#include "mem_lib_base.h"

#include <QByteArray>

// Takes no ModelLock of its own, unlike the other methods here.
CCollectionBase* PluvoIMemAPI::memoryBlock(int block) const
{
    return TEngineBlocks(m_memory).collection(block);
}

// Every engine failure comes back as plain E_FAIL; the write path below returns the engine's own
// code instead.
LONG PluvoIMemAPI::MAPI_getBlockData(int mode, int block, int index, int, unsigned char* buffer,
    unsigned int size, unsigned int* blockSize)
{
    ModelLock lock(this);
    Q_UNUSED(mode); // the engine's image copy does not tell the modes apart
    return TEngineBlocks(m_memory).read(block, index, buffer, size, blockSize) == kMemOK ? S_OK
                                                                                         : E_FAIL;
}

// The result is a MemResult passed through as LONG, so callers compare it with kMemOK. A non-null
// reason is filled only on failure, as the engine's detail, a colon and the translated code.
LONG PluvoIMemAPI::checkBlockData(
    int block, int index, const unsigned char* data, unsigned int size, QString* reason)
{
    ModelLock lock(this);
    QString why;
    const MemResult checked = TEngineBlocks(m_memory).check(block, index, data, size, &why);
    if (checked != kMemOK && reason) {
        QString text;
        MAPI_translateErrorCode(checked, &text);
        *reason = why + QStringLiteral(": ") + text;
    }
    return checked;
}

// The lock spans check and write, so no other holder can change the model between them;
// checkBlockData takes it again, so it must be re-entrant. Refused data returns before the write.
LONG PluvoIMemAPI::MAPI_setBlockData(
    int block, int index, int, unsigned char* data, unsigned int size, bool fromFile)
{
    ModelLock lock(this);
    const unsigned marks = kMaskAllClasses & ~unsigned(kMaskConsole);
    const uint32_t procedureMode = fromFile ? 0 : 1;
    MemResult result = MemResult(checkBlockData(block, index, data, size));
    if (result != kMemOK)
        return result;
    result = TEngineBlocks(m_memory).write(block, index, data, size, marks, procedureMode);
    if (result == kMemOK) {
        // Only a successful write alerts the task, if there is one, and notifies listeners.
        if (m_task)
            m_task->alert();
        notifyLibAttrChanged(block, index, 0);
    }
    return result;
}
