// CEffectDisp: how each effect type is shown and edited, control position by control position:
// names, values, ranges, value texts, addresses, dependent changes and change marks.
#pragma once

#include <cstdint>
#include <initializer_list>

class CElement;

// The values of one effect unit as the display works on them.
struct EffectBlock {
    uint32_t values[32] = {}; // kEffectParam1 .. kEffectParam32
    uint8_t type = 0;
    uint8_t bypass = 0;
    uint8_t mix = 0;
    uint8_t utility = 0;
    uint16_t tempo = 0; // kEffectBPM
};

// What a query fills, by the bits of its mask.
struct EffectControlInfo {
    int32_t value = 0; // 0x0001
    int32_t maximum = 0; // 0x0002
    int32_t minimum = 0; // 0x0004
    char name[9] = {}; // 0x0008
    char text[9] = {}; // 0x0010
    int32_t element = 0; // 0x0020
    int32_t channel = 0; // 0x0040
    int32_t parameter = 0; // 0x0080
    uint8_t inUse = 0; // 0x0100
    int32_t style = 0; // 0x0200
    uint8_t type = 0; // 0x0400
    uint8_t attribute = 0; // 0x0800
    const char* topLabel = nullptr; // 0x1000
    const char* bottomLabel = nullptr; // 0x2000
    int32_t result = 0; // 0x4000
    int32_t defaultValue = 0; // 0x8000
};

// Addresses of the effect rack: the parameter map and the special control positions.
struct EffectAddress {
    uint16_t element = 127;
    uint16_t parameter = 8; // kEffectReserved: no address
};
// 2 for a type of 70 or more, 1 with an address, 256 for a control without address, else 0.
int EffectPositionToAddress(int type, unsigned position, EffectAddress* out);
// 1 when the address has a control position; first and second position (255 for none).
int EffectAddressToPosition(int type, EffectAddress address, uint8_t* first, uint8_t* second);
// The first position of the pair whose second position this is (FREEZE's [SAMPLE] controls
// show and edit the START, END and LOOP points), else -1.
int EffectPairFirstPosition(int type, unsigned position);

class CEffectDisp {
public:
    enum Result : int32_t {
        kOk = 1,
        kNoType = 2,
        kNoControl = 4,
        kRefused = 16,
        kImage = 0x20,
        kImage100 = 0x40,
        kImage200 = 0x80,
    };
    enum Query : uint32_t {
        kQueryValue = 0x0001,
        kQueryMaximum = 0x0002,
        kQueryMinimum = 0x0004,
        kQueryName = 0x0008,
        kQueryText = 0x0010,
        kQueryElement = 0x0020,
        kQueryChannel = 0x0040,
        kQueryParameter = 0x0080,
        kQueryInUse = 0x0100,
        kQueryStyle = 0x0200,
        kQueryType = 0x0400,
        kQueryAttribute = 0x0800,
        kQueryTop = 0x1000,
        kQueryBottom = 0x2000,
        kQueryResult = 0x4000,
        kQueryDefault = 0x8000,
    };
    static constexpr int kUnits = 4;

    CEffectDisp() = default;
    virtual ~CEffectDisp() = default;
    CEffectDisp(const CEffectDisp&) = delete;
    CEffectDisp& operator=(const CEffectDisp&) = delete;

    virtual void Attach(CElement** elements);
    virtual int32_t Query(int unit, unsigned position, EffectControlInfo* info, uint32_t mask);
    virtual int32_t SetControl(
        int unit, unsigned position, int32_t value, uint32_t classMask, uint32_t mode);
    virtual int32_t StepControl(
        int unit, unsigned position, int32_t delta, uint32_t classMask, uint32_t mode);
    virtual int32_t SwitchControl(
        int unit, unsigned position, int on, uint32_t classMask, uint32_t mode);
    virtual int32_t TestControlChanged(int unit, unsigned position, uint32_t classMask, bool clear);
    virtual int32_t MarkControlChanged(int unit, unsigned position, uint32_t classMask);
    virtual int32_t ClearControlChanged(int unit, unsigned position, uint32_t classMask);
    virtual int32_t WriteBlock(
        int unit, const EffectBlock& block, uint32_t classMask, uint32_t mode);
    virtual void CopyTempoBase(int unit);

    // The pieces of a control's display, for an effect type and a parameter index.
    virtual int32_t ReadState(int unit, EffectBlock* block);
    virtual int32_t KindName(int type, int index, char out[9]) const;
    virtual int32_t ValueTextOf(int index, const EffectBlock& block, char out[9]) const;
    virtual int32_t MaximumOf(int type, int index, uint32_t* out) const;
    virtual int32_t ValueOf(int index, const EffectBlock& block, uint32_t* out) const;
    virtual int32_t ApplyValue(
        int unit, int index, uint32_t value, EffectBlock* block, uint32_t mode);
    virtual int32_t DefaultOf(int type, int index, uint32_t* out) const;
    virtual int32_t ReadBlock(int unit, EffectBlock* block, int count);
    virtual int32_t WriteBlockFrom(
        int unit, int index, const EffectBlock& block, uint32_t classMask, uint32_t mode);

    // Tempo synchronisation.
    void SyncSwitched(int unit, EffectBlock* block, uint32_t mode);
    uint32_t ApplyTempoLink(int unit, int index, uint32_t value, EffectBlock* block, uint32_t mode);
    int32_t ChangeTempo(int unit, int tempo, EffectBlock* block);

    // The surround types' rules and their geometry.
    int32_t RoomRule(int k, EffectBlock* block) const;
    int32_t DopplerRule(int k, EffectBlock* block) const;
    int32_t RotationRule(int k, EffectBlock* block) const;
    static int AngleOf(int x, int y);
    static int DopplerFrameLimits(int k, EffectBlock* block);
    static int DopplerNearestPoint(EffectBlock* block);
    static double CubeRootEstimate(double x);
    static double CubeRoot(double x);

    // The sampling frequency index 0 to 3 (anything else counts as 1).
    int SampleRateIndex() const;
    // The console's value read from the effect unit's element (127), 0 when detached.
    int32_t UnitValue(int unit, int parameter) const;

    // The preset entry of the effect library that holds a type's defaults; -1 for none.
    static int PresetEntryOf(int type);

private:
    int32_t QueryParameter(int unit, unsigned position, EffectControlInfo* info, uint32_t mask);
    int32_t QuerySpecial(int unit, unsigned position, EffectControlInfo* info, uint32_t mask);
    int32_t SetParameter(
        int unit, unsigned position, int32_t value, uint32_t classMask, uint32_t mode);
    int32_t WriteValues(int unit, int index, const EffectBlock& block, uint32_t classMask,
        uint32_t mode, bool sendAll);
    int32_t SetSpecial(
        int unit, unsigned position, int32_t value, uint32_t classMask, uint32_t mode);
    int32_t SpecialValue(int unit, int type, unsigned position, int32_t* value) const;
    // The value a step or switch starts from; special positions only those listed.
    int32_t CurrentValue(int unit, unsigned position, std::initializer_list<unsigned> specials,
        int32_t* current) const;
    bool ChangeAddress(int unit, int type, unsigned position, CElement** element, uint32_t* channel,
        uint32_t* parameter) const;
    int32_t Write(CElement* element, uint32_t channel, uint32_t parameter, int32_t value,
        uint32_t classMask, uint32_t mode) const;
    int TypeOf(int unit) const;
    // The unit's type; -1 for a unit outside the rack or a type beyond the table.
    int UnitType(int unit) const;
    const char* ComputedLabel(int type, int kind, bool top, const EffectBlock& block) const;
    void WriteBase(int unit, int index, uint32_t value, uint32_t mode);

    CElement** m_elements = nullptr;
    // The last block read, with the unit it came from: a write compares against it.
    EffectBlock m_cache;
    int m_cacheUnit = -1;
    mutable char m_label[2][8] = {};
};

// The effect rack rules on one console memory: tempo base copies, freeze limits, unit
// availability, the tape deck and the vintage EQ limits; installed once per console model.
namespace EffectRack {
void CopyTempoBase(CElement** elements, int unit);
void FreezeLimits(CElement** elements, int unit);
void UnitAvailability(CElement** elements);
void TapeDeck(CElement** elements, int unit);
void VintageEqLimits(CElement** elements, int unit);
int Configuration(CElement** elements);
// Runs rules 3, 1 and 4 and registers for the recall events 1 and 37.
bool Install(CElement** elements);
} // namespace EffectRack
