/*
 * Answers the widgets' model calls from the built-in descriptor tables and from values held in
 * memory. A value that was never set reads as its descriptor default. Console changes and accepted
 * local writes take the same path: the value is stored under its observer key, then the observer
 * found for that key is activated. Local writes and meter requests are also logged, so that a test
 * can see what a widget asked for.
 */
#include "WidgetModelDouble.h"

#include "ParamAddressDirectory.h"
#include "mem_desc.h"

#include <cmath>

namespace {

// Built on the first call and shared by all instances from then on.
const CElementDescParser& elements()
{
    static const CElementDescParser parser(
        static_cast<const uint32_t*>(GetBuiltInDescSet().word[kDescElements]));
    return parser;
}

// Does not check e, so callers go through known() first. A negative p turns into a huge unsigned
// number (-1 becomes 4294967295) and fails the count check, giving null.
const TParamRange* rangeOf(short e, short p)
{
    const uint32_t* record = elements().GetRecord(uint32_t(e));
    if (uint32_t(p) >= ElementParamCount(record))
        return nullptr;
    const auto* ranges = static_cast<const TParamRange*>(GetBuiltInDescSet().word[kDescRanges]);
    return &ranges[ParamRangeIndex(record, uint32_t(p))];
}

} // namespace

// Pairs with the release in the destructor, so the directory stays held for the whole life of the
// object.
WidgetModelDouble::WidgetModelDouble()
{
    acquireParameterDirectory();
}

WidgetModelDouble::~WidgetModelDouble()
{
    releaseParameterDirectory();
}

bool WidgetModelDouble::known(short e, short p) const
{
    // The order matters: e is checked against the table before rangeOf fetches its record. Element
    // 0 counts as unknown.
    return e > 0 && uint32_t(e) < elements().Count() && p >= 0 && rangeOf(e, p);
}

void WidgetModelDouble::consoleChange(short e, short p, short c, int value)
{
    // Stored before the observer is activated, so an observer that reads the value back gets the
    // new one.
    m_values.insert(MAPI_observerKey(e, p, c), value);
    if (TObserverProxy* observer = MAPI_findObserver(MAPI_observerKey(e, p, c), nullptr))
        observer->activate(nullptr);
}

std::vector<WidgetWrite> WidgetModelDouble::takeWrites()
{
    // Hands over the log and leaves it empty, so the next call returns only later writes.
    return std::exchange(m_writes, {});
}

QStringList WidgetModelDouble::generatedList(int id, int generation)
{
    // List 15 has 121 entries, others 12. The generation is part of the text: the first entry of
    // list 15 is "L15.0 0" at first and "L15.1 0" on the next request, so a reloaded list can be
    // told from a stale one.
    const int count = id == 15 ? 121 : 12;
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("L%1.%2 %3").arg(id).arg(generation).arg(i);
    return list;
}

short WidgetModelDouble::MAPI_elementCount(LONG* err)
{
    if (err)
        *err = S_OK;
    return short(elements().Count());
}

int WidgetModelDouble::MAPI_parameterCount(short e, LONG* err)
{
    if (err)
        *err = S_OK;
    return e >= 0 ? int(ElementParamCount(elements().GetRecord(uint32_t(e)))) : 0;
}

short WidgetModelDouble::MAPI_channelCount(short e, LONG* err)
{
    if (err)
        *err = S_OK;
    return e >= 0 ? short(ElementChannels(elements().GetRecord(uint32_t(e)))) : 0;
}

int WidgetModelDouble::MAPI_getDefaultValue(short e, short p, short, bool alternative, LONG* err)
{
    if (err)
        *err = known(e, p) ? S_OK : E_FAIL;
    if (!known(e, p))
        return 0;
    const TParamRange* range = rangeOf(e, p);
    // The alternative default is the top of the range.
    return alternative ? range->maximum : range->defaultValue;
}

int WidgetModelDouble::MAPI_getMinValue(short e, short p, short, LONG* err)
{
    if (err)
        *err = known(e, p) ? S_OK : E_FAIL;
    return known(e, p) ? rangeOf(e, p)->minimum : 0;
}

int WidgetModelDouble::MAPI_getMaxValue(short e, short p, short, LONG* err)
{
    if (err)
        *err = known(e, p) ? S_OK : E_FAIL;
    return known(e, p) ? rangeOf(e, p)->maximum : 0;
}

int WidgetModelDouble::MAPI_getValue(short e, short p, short c, int, LONG* err)
{
    // Stays 0 when the read is refused, so an unknown address yields 0 with the error code in err.
    int value = 0;
    const LONG result = MAPI_readValue(&value, e, p, c);
    if (err)
        *err = result;
    return value;
}

LONG WidgetModelDouble::MAPI_readValue(int* value, short e, short p, short c)
{
    if (!value || !known(e, p) || c < 0)
        return E_INVALIDARG;
    *value = m_values.value(MAPI_observerKey(e, p, c), rangeOf(e, p)->defaultValue);
    return S_OK;
}

LONG WidgetModelDouble::MAPI_setValue(
    short e, short p, short c, int value, unsigned int marks, int transmit)
{
    // Logged before the address is checked, so a refused write also shows up in takeWrites().
    m_writes.push_back({ e, p, c, value, marks, transmit });
    if (!known(e, p) || c < 0)
        return E_INVALIDARG;
    // The model's sweep alerts the address's observers after a local write.
    consoleChange(e, p, c, value);
    return S_OK;
}

LONG WidgetModelDouble::MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress)
{
    return resolveNamedAddress(*this, out, namedAddress);
}

LONG WidgetModelDouble::MAPI_resolveAddressTable(TSymbolicAddress* table)
{
    return resolveAddressTable(table);
}

LONG WidgetModelDouble::MAPI_stringList(int listId, QStringList* out) const
{
    // Counts calls with a null list too, though these return before the generation advances.
    ++m_stringListCalls;
    if (!out)
        return E_INVALIDARG;
    *out = generatedList(listId, m_generations[listId]++);
    return S_OK;
}

int WidgetModelDouble::MAPI_valueFromFloat(int curve, float x, int)
{
    // The first group scales by ten and cuts towards zero, 1.25 to 12; curve -3 mirrors around 10,
    // 4 to 6; others drop the fraction, -2.7 to -2.
    switch (curve) {
    case -8:
    case -7:
    case -5:
    case -4:
        return int(x * 10);
    case -3:
        return int((x - 10) * -1);
    default:
        return int(std::trunc(x));
    }
}

LONG WidgetModelDouble::MAPI_valueToText(
    short, int kind, QString* text, QPixmap*, int value, int, short, short)
{
    if (!text)
        return S_OK;
    // Kind -5 takes tenths of a dB with an explicit plus: 35 gives "+3.5dB", -35 "-3.5dB" and 0
    // "0.0dB". Other kinds except -1 spell out their inputs, so kind 4 with value 7 gives "T4:7".
    switch (kind) {
    case -5:
        *text = QString::asprintf("%s%2.1fdB", value > 0 ? "+" : "", value * 0.1);
        return S_OK;
    case -1:
        *text = QString::asprintf("%ddB", value);
        return S_OK;
    default:
        *text = QStringLiteral("T%1:%2").arg(kind).arg(value);
        return S_OK;
    }
}

int WidgetModelDouble::MAPI_getHX530FromInpatch(
    short e, short p, short c, bool* noHeadAmp, TSingleBaseAddress*, LONG* err)
{
    // The channel's input patch decides: a source from kFirstPatchWithoutHeadAmp upwards sets
    // noHeadAmp and returns 0; a lower one returns the value at the given address.
    const int source = MAPI_getValue(kPatchInInput, 0, c, 0, nullptr);
    const bool found = source < kFirstPatchWithoutHeadAmp;
    if (noHeadAmp)
        *noHeadAmp = !found;
    if (err)
        *err = S_OK;
    return found ? MAPI_getValue(e, p, c, 0, nullptr) : 0;
}

LONG WidgetModelDouble::MAPI_reqMeterData(
    bool on, TMemProxyBasic* proxy, short e, short p, short c) const
{
    m_meterRequests.push_back({ on, proxy, e, p, c });
    return S_OK;
}
