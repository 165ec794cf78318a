// The stand-by procedures and the run of the initialise procedures.
#include "mem_procedures.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

// Whatever the selector, the limit held in the record comes back unchanged, so a parameter on
// entry 0 keeps its fixed range.
int32_t StandbyRangeProc(CElement**, TProcRecord* record, int32_t)
{
    return record->value; // the static limit
}

int32_t StandbyDefaultProc(CElement**, CLibraryBase**, uint32_t, uint32_t, uint32_t)
{
    return 0;
}

bool StandbyRelatedProc(CElement**, TProcRecord*, uint32_t)
{
    return true;
}

MemResult StandbyCheckProc(CElement**, TProcRecord*, uint32_t)
{
    return kMemOK;
}

void StandbyInitialiseProc(CElement**) { }

MemResult StandbyValidateProc(CElement**, TProcRecord*)
{
    return kMemOK;
}

bool StandbyFilterProc(CElement**, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return true;
}

void StandbyPreRecallProc(CElement**, const TRecallRecord*, uint32_t, uint32_t, uint32_t) { }

// The parameter comes before the channel here, while TestRecallMark takes the channel first. The
// element number indexes the array directly, so it must be one the memory has.
bool RecallMarkFilter(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t)
{
    return !elements[element]->TestRecallMark(channel, parameter);
}

// The element number alone decides, as in the three filters below, so a pair element is held back
// with all its parameters and channels.
bool NotInputPairFilter(CElement**, uint32_t element, uint32_t, uint32_t, uint32_t)
{
    return element != kInputPair;
}

bool NotMixPairFilter(CElement**, uint32_t element, uint32_t, uint32_t, uint32_t)
{
    return element != kMixPair;
}

bool NotMatrixPairFilter(CElement**, uint32_t element, uint32_t, uint32_t, uint32_t)
{
    return element != kMatrixPair;
}

bool NotStereoPairFilter(CElement**, uint32_t element, uint32_t, uint32_t, uint32_t)
{
    return element != kStereoPair;
}

void RunInitialiseProcedures(CElement** elements)
{
    CMixerMemory* memory = elements[0]->GetMixerMemory();
    const auto* procs
        = static_cast<const TCheckTableEntry*>(memory->GetDescSet().word[kDescCheckProcs]);
    // Both bounds are inclusive and entries are called without a null test, so a slot in this
    // range with nothing to do needs the stand-by procedure.
    for (uint32_t i = kInitialiseProcFirst; i <= kInitialiseProcLast; ++i)
        procs[i].initialise(elements);
    // Clearing comes after the procedures, so an edit flag raised while they run does not survive
    // the start.
    CElement* library = memory->GetElement(kBackupLibrary);
    if (!library)
        return;
    for (uint32_t c = 0; c < library->GetChannelCount(); ++c)
        library->SetValueChecked(c, kLibEditFlag, 0, kMaskAllClasses, 2);
}
