// ILibAccessor: error texts, the selection-key targets, date packing and the shared steps of
// both accessors.
#include "ILibAccessor.h"

#include "MemAPITask.h"
#include "PluvoIMemAPI.h"
#include "mem_desc_names.h"

#include <QDateTime>
#include <QMdiArea>

// Holds what library accessors share: the model, the library id and the text of the last result.
// Derived classes do the entry work and end it through report or noTarget, which set the text and
// turn the outcome into S_OK or E_FAIL. selectedTarget turns the console's selection keys into the
// part and channel that a store or recall works on. The model may be null; each helper that needs
// it tests for that first.
ILibAccessor::ILibAccessor(PluvoIMemAPI* model, int libraryId)
    : m_model(model)
    , m_libraryId(libraryId)
{
}

ILibAccessor::~ILibAccessor() = default;

LONG ILibAccessor::reserved1(int, int, int)
{
    return E_FAIL;
}

LONG ILibAccessor::reserved2(int, int, int)
{
    return E_FAIL;
}

CLibraryBase* ILibAccessor::library() const
{
    return m_model ? m_model->consoleLibrary(m_libraryId) : nullptr;
}

QString ILibAccessor::resultText(int result)
{
    switch (result) {
    case kMemOK:
        return QString();
    case kMemNotAvailable:
        return QStringLiteral("Not available.");
    case kMemReadOnly:
        return QStringLiteral("Read only.");
    case kMemDifferentKind:
        return QStringLiteral("Different kinds of data.");
    case kMemProtected:
        return QStringLiteral("Protected.");
    case kMemEffectNotAvailable:
        return QStringLiteral("Effect is unavailable.");
    case kMemNotEnoughMemory:
        return QStringLiteral("Insufficient memory capacity.");
    case kMemParameterLocked:
        return QStringLiteral("Read only  or  Protected.");
    default:
        return QStringLiteral("Unknown Error");
    }
}

void ILibAccessor::setErrorText(int result)
{
    m_errorText = resultText(result);
}

// Every failure comes back as the same E_FAIL, so the kind of failure survives only in the error
// text, until the next report replaces it.
LONG ILibAccessor::report(int result)
{
    setErrorText(result);
    return result == kMemOK ? S_OK : E_FAIL;
}

LONG ILibAccessor::noTarget()
{
    m_errorText = QStringLiteral("Different Kinds of Data");
    return E_FAIL;
}

void ILibAccessor::refresh() const
{
    if (m_model)
        m_model->MAPI_forceRecursiveUpdate(m_model->MAPI_workspace(nullptr));
}

void ILibAccessor::alert() const
{
    if (MemAPITask* task = m_model ? m_model->MAPI_memAPITask(nullptr) : nullptr)
        task->alert();
}

// The library id decides which selection keys count. part and channel are written only on the
// paths that return true; after false they keep the caller's values.
bool ILibAccessor::selectedTarget(int* part, int* channel, int selector) const
{
    if (!m_model)
        return false;
    auto key = [this](int parameter) {
        return m_model->MAPI_getValue(kBackupKeySelect, short(parameter), 0, 0, nullptr);
    };
    // Output processing of mix buses, matrices and stereo outputs, in part order.
    auto output = [&](int s, int firstPart) {
        // Indexed by the section number, so the order must stay mix, matrix, stereo, in step with
        // outputSection.
        static constexpr int kSectionKeys[] = { kKeySelectMix, kKeySelectMatrix, kKeySelectStereo };
        const int section = PluvoIMemAPI::outputSection(s);
        if (section < 0)
            return false;
        *part = firstPart + section;
        *channel = key(kSectionKeys[section]);
        return true;
    };
    const int s = key(kKeySelectSelCh);
    switch (m_libraryId) {
    case kSceneLibrary:
        *part = 0;
        *channel = 0;
        return true;
    case 5:
        // The selected channel only decides whether an input is selected; the channel number
        // itself comes from the input key.
        if (s < 0 || s > 55)
            return false;
        *part = 0;
        *channel = key(kKeySelectIn);
        return true;
    case 6:
        return output(s, 0);
    case 7:
        // The only case that uses selector: an input has two parts here, 0 and 1. Outputs
        // therefore start at part 2, so section 1 gives part 3, while library 6 starts them at 0.
        if (s >= 0 && s <= 55) {
            *part = selector != 0 ? 1 : 0;
            *channel = key(kKeySelectIn);
            return true;
        }
        return output(s, 2);
    case 8: {
        const int g = key(kKeySelectGEQ);
        // Units count from 1 and two neighbours share a channel: 1 and 2 give channel 0, 15 and 16
        // give channel 7.
        if (g < 1 || g > 16)
            return false;
        *part = 0;
        *channel = (g - 1) / 2;
        return true;
    }
    case 9:
        *part = 0;
        *channel = key(kKeySelectEff);
        return true;
    default:
        return false;
    }
}

bool ILibAccessor::typeAddress(quint32* element, quint32* parameter) const
{
    switch (m_libraryId) {
    case 7:
        *element = kInputDynamics1;
        *parameter = kDynaType;
        return true;
    case 8:
        *element = kGEQ;
        *parameter = kGEQType;
        return true;
    case 9:
        *element = kEffect;
        *parameter = kEffectType;
        return true;
    default:
        return false;
    }
}

// Fills six bytes: 5 March 2024, 14:30:00 becomes 24, 2, 4, 14, 30, 0. The year has one byte, so
// only 2000 to 2255 survive the round trip.
void ILibAccessor::packDateTime(const QDateTime& dateTime, quint8* out)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    out[0] = quint8(date.year() - 2000);
    out[1] = quint8(date.month() - 1);
    out[2] = quint8(date.day() - 1);
    out[3] = quint8(time.hour());
    out[4] = quint8(time.minute());
    out[5] = quint8(time.second());
}

// Adds back the offsets that packDateTime took off, so the two must change together. Six zero
// bytes read as midnight on 1 January 2000; a month byte of 12 or more gives an invalid date.
QDateTime ILibAccessor::unpackDateTime(const quint8* bytes)
{
    return QDateTime(
        QDate(2000 + bytes[0], bytes[1] + 1, bytes[2] + 1), QTime(bytes[3], bytes[4], bytes[5], 0));
}
