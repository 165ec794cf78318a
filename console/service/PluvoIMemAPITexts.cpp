// Value texts of the console model: values as text, real numbers and fader positions as
// values, and the text lists offered to windows.
#include "PluvoIMemAPI.h"

#include "CEffectDisp.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "ValueTables.h"
#include "WidgetUtilities.h"
#include "mem_desc_names.h"

#include <cmath>
#include <limits>

namespace {

// The single character that stands for "Inf" in value texts.
const QChar kInfinitySign(0x20AC);

// Truncated toward zero and clamped to the int range; NaN gives 0.
int toInt(double x)
{
    // Tested first because NaN fails both comparisons below and would reach the cast, whose result
    // is then undefined.
    if (std::isnan(x))
        return 0;
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Drops the fraction on either side of zero: 2.9 gives 2 and -2.9 gives -2.
    return int(x);
}

bool isFaderElement(int element)
{
    return element == kInputFader || element == kMixFader || element == kMatrixFader
        || element == kStereoFader || element == kDCAFader;
}

// Zero gets no sign, and negative numbers bring their own minus from the number format.
QString plusIf(bool positive)
{
    return positive ? QStringLiteral("+") : QString();
}

// The kinds -10 to -1: values written by a fixed rule. False for any other kind.
bool directText(int kind, int value, QString* text)
{
    // The stored value is often a scaled integer. Kind -6 counts hundredths, so 150 reads 1.50ms;
    // kind -5 counts tenths, so 15 reads +1.5dB; kind -8 also counts tenths but drops them, so 125
    // reads +12dB.
    switch (kind) {
    case -10:
        *text = QString::asprintf("%d%%", value);
        return true;
    case -9:
        *text = value == -70 ? QStringLiteral("-InfdB") : QString::asprintf("%ddB", value);
        return true;
    case -8:
        *text = plusIf(value > 0) + QString::asprintf("%ddB", value / 10);
        return true;
    case -7:
        *text = plusIf(value > 0) + QString::asprintf("%2.1f", value * 0.1);
        return true;
    case -6:
        *text = QString::asprintf("%4.2fms", value * 0.01);
        return true;
    case -5:
        *text = plusIf(value > 0) + QString::asprintf("%2.1fdB", value * 0.1);
        return true;
    case -4:
        *text = QString::asprintf("%2.1fdB", value * 0.1);
        return true;
    // Counts downward from +10 dB: 0 reads +10dB, 10 reads 0dB and 30 reads -20dB.
    // MAPI_valueFromFloat() inverts this rule.
    case -3:
        *text = plusIf(10 - value > 0) + QString::asprintf("%ddB", 10 - value);
        return true;
    case -2:
        *text = QString::asprintf("%dms", value);
        return true;
    case -1:
        *text = QString::asprintf("%ddB", value);
        return true;
    default:
        return false;
    }
}

} // namespace

// For the lists named here the caller's variant is ignored: the current sample rate setting or the
// console model decides. Other lists use the variant as given.
int PluvoIMemAPI::stringListVariant(int listId, int variant)
{
    switch (listId) {
    case 4:
    case 5:
        return MAPI_getValue(kBackupCurrentFs, kCurrentFs, 0, 0, nullptr);
    case 15:
    case 16:
    case 23:
    case 151:
    case 153:
        return MAPI_is48ChannelModel(nullptr) ? 0 : 1;
    default:
        return variant;
    }
}

LONG PluvoIMemAPI::MAPI_stringList(int listId, QStringList* out) const
{
    if (!out)
        return E_INVALIDARG;
    // Cleared before the lookup, so an unknown list leaves the caller with an empty list rather
    // than an old one.
    out->clear();
    // Reading the model for the variant does not change it.
    const int variant = const_cast<PluvoIMemAPI*>(this)->stringListVariant(listId, 0);
    const QStringList* texts = ValueTables::texts(listId, variant);
    if (!texts)
        return E_INVALIDARG;
    *out = *texts;
    return S_OK;
}

// Turns a real number into the integer that directText() or a curve works with. Kinds that have
// neither a case nor a curve are just truncated and clamped.
int PluvoIMemAPI::MAPI_valueFromFloat(int curveId, float x, int variant)
{
    Q_UNUSED(variant); // every curve has one variant
    switch (curveId) {
    case -8:
    case -7:
    case -5:
    case -4:
        return toInt(double(x) * 10);
    case -6:
        // The small addition offsets float rounding before truncation: 0.57 as a float times 100
        // is slightly under 57 and would otherwise become 56.
        return toInt(double(x) * 100 + 0.001);
    case -3:
        // The reverse of the text rule for kind -3: -20 gives 30 and 10 gives 0.
        return toInt((double(x) - 10) * -1);
    default:
        break;
    }
    const QList<float>* points = ValueTables::curve(curveId);
    if (!points || points->isEmpty())
        return toInt(x);
    return ValueTables::nearestIndex(*points, x);
}

// The text of an effect parameter as the effect display shows it: an image name for the
// controls that show pictures, the display text (with "BPM" for the tempo) otherwise.
void PluvoIMemAPI::effectText(
    short channel, int kind, QString* text, QPixmap* image, short parameter)
{
    // Without a text target nothing is done, even when an image was asked for.
    if (!text)
        return;
    text->clear();
    // Held to the end, since the display belongs to the memory and is queried below. Each early
    // return from here on leaves the text empty.
    ModelLock lock(this);
    CEffectDisp* display = m_memory ? m_memory->effectDisplay() : nullptr;
    if (!display || channel < 0 || channel >= CEffectDisp::kUnits)
        return;
    const int type = MAPI_getValue(kEffect, kEffectType, channel, 0, nullptr);
    uint8_t first = 0, second = 0;
    // Where a parameter sits on the display depends on the effect type loaded in the unit, so the
    // type is read first.
    if (EffectAddressToPosition(type, { uint16_t(kEffect), uint16_t(parameter) }, &first, &second)
        != 1)
        return;
    // Kind 4096 asks for the second position; 0xFF there means the parameter has none, and the
    // first is used.
    const unsigned position = kind == 4096 && second != 0xFF ? second : first;
    EffectControlInfo info;
    const int32_t flags = display->Query(channel, position, &info, 0xFFFF);
    if (flags & (CEffectDisp::kImage | CEffectDisp::kImage100 | CEffectDisp::kImage200)) {
        // The flag selects the hundreds: value 7 gives zt4r_007.png with kImage and zt4r_107.png
        // with kImage100.
        const int number = info.value
            + ((flags & CEffectDisp::kImage100)        ? 100
                    : (flags & CEffectDisp::kImage200) ? 200
                                                       : 0);
        *text = QString::asprintf("zt4r_%03d.png", number);
        if (image)
            *image = NS_Utilities::loadPixmap(*text);
    } else if (flags & CEffectDisp::kOk) {
        *text = QString::fromLatin1(info.text);
        if (position == 66)
            *text = QStringLiteral("%1 BPM").arg(*text);
    } else
        *text = kInfinitySign;
    *text = text->simplified();
    // The display text marks infinity with this pair of control characters; both are replaced by
    // the one sign used everywhere else.
    const qsizetype at = text->indexOf(QLatin1String("\x10\x11"));
    if (at >= 0)
        text->replace(at, 2, kInfinitySign);
}

LONG PluvoIMemAPI::MAPI_valueToText(short channel, int kind, QString* text, QPixmap* image,
    int value, int variant, short element, short parameter)
{
    // Effects take their text from the display, so value and variant are ignored, and S_OK is
    // returned even if the text stayed empty.
    if (element == kEffect) {
        effectText(channel, kind, text, image, parameter);
        return S_OK;
    }
    if (!text)
        return S_OK;
    LONG result = S_OK;
    if (!directText(kind, value, text)) {
        // Reached only by kinds without a fixed rule; the kind then serves as the list's number.
        const QStringList* texts = ValueTables::texts(kind, stringListVariant(kind, variant));
        if (!texts) {
            *text = QString::asprintf("%d", value);
            // The caller still gets the bare number to show along with the error. A value outside
            // a known list differs: it gives an empty text and S_OK.
            result = E_INVALIDARG;
        } else {
            *text = value >= 0 && value < texts->size() ? texts->at(value) : QString();
        }
    }
    if (result == S_OK) {
        // Covers fixed rules and lists alike: -InfdB becomes a minus, the single sign and dB.
        const qsizetype at = text->indexOf(QLatin1String("Inf"));
        if (at >= 0)
            text->replace(at, 3, kInfinitySign);
    }
    return result;
}

// The target is read as well as written: its low byte brings in the number of steps, and the whole
// of it is replaced by the fader value. On failure it is left as it was.
LONG PluvoIMemAPI::MAPI_positionToFaderValue(unsigned int* io, short element, short, int position)
{
    if (!io || !isFaderElement(element))
        return E_FAIL;
    const int steps = int(*io & 0xFF);
    if (steps == 0)
        return E_INVALIDARG; // a control without positions has no fader law
    *io = ValueTables::faderPositionToValue(position, steps);
    return S_OK;
}

// The reverse conversion, with the same double use of the target: the steps come in by the low
// byte and the position goes out.
LONG PluvoIMemAPI::MAPI_faderValueToPosition(unsigned int* io, short element, short, int value)
{
    if (!io || !isFaderElement(element))
        return E_FAIL;
    *io = unsigned(ValueTables::faderValueToPosition(unsigned(value), int(*io & 0xFF)));
    return S_OK;
}
