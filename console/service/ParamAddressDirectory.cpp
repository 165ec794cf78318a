// The parameter address directory and the parser of named addresses.
#include "ParamAddressDirectory.h"

#include "ConsoleLog.h"
#include "mem_desc_names.h"
#include "mem_names.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstring>

namespace {

constexpr int kMaxEntries = 16;
// The index count of a first entry whose name is unknown or empty.
constexpr short kUnknownIndexCount = 48;
// "@" stores -1 - p and "#" -1001 - p.
constexpr short kStepMarkerBase = -1;
constexpr short kEveryIndexMarkerBase = -1001;
// The selected-channel parameters of the key selection count their indexes by their maximum,
// and their first entry may use F6 for FE.
constexpr short kRelativeCode = -2; // FE
constexpr short kSelectedChannelCode = -10; // F6

bool isSelectedChannelParameter(int element, int parameter)
{
    return element == kBackupKeySelect && parameter >= kKeySelectSelCh
        && parameter <= kKeySelectStereoB;
}

// Element name -> its parameter list, in byte-wise name order; the keys point into the name
// directory's constant text.
using TDirectoryMap = QMap<QByteArray, const TParamDirectoryEntry*>;

QMutex g_directoryLock; // around building and destroying the map only
LONG g_directoryUsers = 0; // under the lock
std::atomic<const TDirectoryMap*> g_directory { nullptr };

const TDirectoryMap* buildDirectory()
{
    auto* map = new TDirectoryMap;
    for (uint32_t element = 0; element < GetDirectoryElementCount(); ++element) {
        const TElementDirectoryEntry& row = kParameterAddressDirectory[element];
        map->insert(
            QByteArray::fromRawData(row.name, qsizetype(std::strlen(row.name))), row.params);
    }
    return map;
}

// The value of a hexadecimal digit of either case; -1 for any other character.
int hexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// Reads a named address from the front: two-digit fields and names.
class TAddressScanner {
public:
    explicit TAddressScanner(const QByteArray& text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_position >= m_text.size(); }

    // Two hexadecimal digits (either case) as one code: 00..EF give 0..239, F0..FF give the
    // byte read signed, -16..-1. False when the text ends first or a character is no digit.
    bool readHexPair(short& value)
    {
        int byte = 0;
        for (int digit = 0; digit < 2; ++digit) {
            if (atEnd())
                return false;
            const int nibble = hexDigitValue(m_text.at(m_position++));
            if (nibble < 0)
                return false;
            byte = byte * 16 + nibble;
        }
        value = short(qint8(quint8(byte)));
        return true;
    }

    // Reads "element[/[@|#]parameter]" and a ";" that ends it. Returns the step marker, "@" or
    // "#", or 0 without one.
    char readAddressToken(QByteArray& name, QByteArray* parameterName)
    {
        readName(name);
        if (atEnd() || m_text.at(m_position) != '/')
            return 0;
        ++m_position;
        char marker = 0;
        if (!atEnd() && (m_text.at(m_position) == '@' || m_text.at(m_position) == '#'))
            marker = m_text.at(m_position++);
        if (parameterName)
            readName(*parameterName);
        return marker;
    }

private:
    // Copies up to the end, a "/" (left in place) or a ";" (consumed).
    void readName(QByteArray& name)
    {
        const qsizetype start = m_position;
        while (!atEnd() && m_text.at(m_position) != ';' && m_text.at(m_position) != '/')
            ++m_position;
        name = m_text.mid(start, m_position - start);
        if (!atEnd() && m_text.at(m_position) == ';')
            ++m_position;
    }

    const QByteArray& m_text;
    qsizetype m_position = 0;
};

short encodeParameter(int parameter, char marker)
{
    if (marker == '@')
        return short(kStepMarkerBase - parameter);
    if (marker == '#')
        return short(kEveryIndexMarkerBase - parameter);
    return short(parameter);
}

// Looks an entry's names up; an empty parameter name stands for the element's first.
bool lookupEntryName(
    TNamedParameter& out, const QByteArray& elementName, const QByteArray& parameterName)
{
    if (elementName.isEmpty())
        return false;
    return lookupNamedParameter(out, elementName.constData(),
        parameterName.isEmpty() ? nullptr : parameterName.constData());
}

// "element/parameter" as the text named them, for messages.
QByteArray entryName(const QByteArray& elementName, const QByteArray& parameterName)
{
    return parameterName.isEmpty() ? elementName : elementName + '/' + parameterName;
}

} // namespace

LONG acquireParameterDirectory()
{
    QMutexLocker lock(&g_directoryLock);
    if (!g_directory.load())
        g_directory.store(buildDirectory());
    return ++g_directoryUsers;
}

LONG releaseParameterDirectory()
{
    QMutexLocker lock(&g_directoryLock);
    if (g_directoryUsers == 0)
        return 0; // an unpaired release changes nothing
    if (--g_directoryUsers == 0)
        delete g_directory.exchange(nullptr);
    return g_directoryUsers;
}

bool lookupNamedParameter(TNamedParameter& out, const char* elementName, const char* parameterName)
{
    const TDirectoryMap* directory = g_directory.load();
    if (!directory || !elementName)
        return false;
    const auto row = directory->constFind(
        QByteArray::fromRawData(elementName, qsizetype(std::strlen(elementName))));
    if (row == directory->constEnd())
        return false;
    for (const TParamDirectoryEntry* record = *row; record->name; ++record) {
        if (!parameterName || std::strcmp(record->name, parameterName) == 0) {
            out.element = quint16(record->code & 0xFFFF);
            out.parameter = quint8(record->code >> 16);
            return true;
        }
    }
    return false;
}

LONG resolveNamedAddress(IMemAPI& model, IMemAPI::TAddressList* out, const QString& namedAddress)
{
    if (!out)
        return E_INVALIDARG;
    *out = {};
    if (namedAddress.size() < 2)
        return S_OK;
    const QByteArray text = namedAddress.toLatin1();
    TAddressScanner scanner(text);
    IMemAPI::TSingleAddress entries[kMaxEntries];
    int count = 0;
    short nextFirstIndex = 0;
    bool unknownName = false;
    while (!scanner.atEnd()) {
        if (count == kMaxEntries) {
            qCWarning(lcConsole).noquote()
                << QStringLiteral("named address \"%1\" has more than %2 entries; the rest is "
                                  "ignored")
                       .arg(namedAddress)
                       .arg(kMaxEntries);
            break;
        }
        IMemAPI::TSingleAddress& entry = entries[count];
        short indexCount = 0;
        short code = 0;
        if ((count > 0 && !scanner.readHexPair(indexCount)) || !scanner.readHexPair(code)) {
            qCWarning(lcConsole).noquote()
                << QStringLiteral("named address \"%1\" lacks two hexadecimal digits where an "
                                  "index count or channel code belongs; it binds nothing")
                       .arg(namedAddress);
            return E_INVALIDARG;
        }
        QByteArray elementName;
        QByteArray parameterName;
        const char marker = scanner.readAddressToken(elementName, &parameterName);
        TNamedParameter found;
        const bool known = lookupEntryName(found, elementName, parameterName);
        if (!known && (!elementName.isEmpty() || !parameterName.isEmpty())) {
            qCWarning(lcConsole).noquote()
                << QStringLiteral("named address \"%1\" names the unknown \"%2\"; that entry "
                                  "binds nothing")
                       .arg(namedAddress,
                           QString::fromLatin1(entryName(elementName, parameterName)));
            unknownName = true;
        }
        entry.element = short(known ? found.element : 0);
        entry.channel = code;
        entry.parameter = encodeParameter(known ? found.parameter : 0, marker);
        entry.firstIndex = nextFirstIndex;
        if (count > 0) {
            entry.indexCount = indexCount;
        } else if (known && isSelectedChannelParameter(found.element, found.parameter)) {
            entry.indexCount
                = short(model.MAPI_getMaxValue(short(found.element), found.parameter, 0, nullptr));
            if (entry.channel == kSelectedChannelCode)
                entry.channel = kRelativeCode;
        } else if (known) {
            entry.indexCount = model.MAPI_channelCount(short(found.element), nullptr);
        } else {
            entry.indexCount = kUnknownIndexCount;
        }
        nextFirstIndex = short(nextFirstIndex + entry.indexCount);
        ++count;
    }
    out->count = count;
    out->entries = new IMemAPI::TSingleAddress[count];
    std::copy(entries, entries + count, out->entries);
    return unknownName || !scanner.atEnd() ? E_INVALIDARG : S_OK;
}

LONG resolveAddressTable(IMemAPI::TSymbolicAddress* table)
{
    if (!table)
        return E_FAIL;
    for (IMemAPI::TSymbolicAddress* record = table; record->text && record->element == 0xFFFF;
         ++record) {
        const QByteArray text(record->text);
        TAddressScanner scanner(text);
        QByteArray elementName;
        QByteArray parameterName;
        scanner.readAddressToken(elementName, &parameterName);
        TNamedParameter found;
        if (!lookupEntryName(found, elementName, parameterName)) {
            qCWarning(lcConsole).noquote()
                << QStringLiteral("address table names the unknown \"%1\"")
                       .arg(QString::fromLatin1(record->text));
            found = {};
        }
        record->element = found.element;
        record->parameter = found.parameter;
    }
    return S_OK;
}
