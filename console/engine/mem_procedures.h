// The rule procedures of the description set's procedure tables. Entry 0 of every table is the
// stand-by of its family: a procedure that leaves everything as it is.
#pragma once

#include "mem_desc.h"

int32_t StandbyRangeProc(CElement** elements, TProcRecord* record, int32_t selector);
int32_t StandbyDefaultProc(CElement** elements, CLibraryBase** libraries, uint32_t element,
    uint32_t parameter, uint32_t channel);
bool StandbyRelatedProc(CElement** elements, TProcRecord* record, uint32_t mask);
MemResult StandbyCheckProc(CElement** elements, TProcRecord* record, uint32_t mask);
void StandbyInitialiseProc(CElement** elements);
MemResult StandbyValidateProc(CElement** elements, TProcRecord* record);
bool StandbyFilterProc(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
void StandbyPreRecallProc(CElement** elements, const TRecallRecord* record, uint32_t mask,
    uint32_t zero, uint32_t recallFlag);

// Collection filters (table 9): true keeps a recalled value. 1: values whose recall mark is
// clear (recall safe of scenes); 2 to 5: everything but the pair flag of the input, mix, matrix
// and stereo channels.
bool RecallMarkFilter(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
bool NotInputPairFilter(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
bool NotMixPairFilter(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
bool NotMatrixPairFilter(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
bool NotStereoPairFilter(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);

// Runs the initialise procedures 52 to 66 in order, then clears kLibEditFlag of every library
// channel of kBackupLibrary.
void RunInitialiseProcedures(CElement** elements);
