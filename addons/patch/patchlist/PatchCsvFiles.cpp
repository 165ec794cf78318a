// The patch list CSV reader and writer and the folder export and import built on them.
#include "PatchCsvFiles.h"

#include "IMemAPI.h"
#include "PatchCsvFormat.h"
#include "RegularFile.h"
#include "win/checkedfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace NSPatchCsv {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr unsigned int kAllChangeMarks = 2047;

QString quoted(const QByteArray& bytes)
{
    return QLatin1Char('"') + QString::fromLatin1(bytes) + QLatin1Char('"');
}

// Walks the bytes of one file line by line; line 1 is the header.
class TLineReader {
public:
    explicit TLineReader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
        if (m_bytes.startsWith(kByteOrderMark))
            m_position = int(qstrlen(kByteOrderMark));
    }
    int line() const { return m_line; }
    bool atEnd() const { return m_position >= m_bytes.size(); }
    // Whether the line goes on with text.
    bool startsWith(const QByteArray& text) const
    {
        return m_bytes.mid(m_position, text.size()) == text;
    }
    // Whether the bytes end inside text, which they follow so far.
    bool endsWithin(const QByteArray& text) const
    {
        const QByteArray rest = m_bytes.mid(m_position);
        return rest.size() < text.size() && text.startsWith(rest);
    }
    void skip(int count) { m_position += count; }
    // The rest of the line, and the reader moves to the next line; false when the bytes end
    // before the line does.
    bool takeLine(QByteArray* rest)
    {
        int end = m_position;
        while (end < m_bytes.size() && m_bytes.at(end) != '\r' && m_bytes.at(end) != '\n')
            ++end;
        if (end >= m_bytes.size())
            return false;
        *rest = m_bytes.mid(m_position, end - m_position);
        m_position = end;
        if (m_bytes.at(m_position) == '\r')
            ++m_position;
        if (m_position < m_bytes.size() && m_bytes.at(m_position) == '\n')
            ++m_position;
        ++m_line;
        return true;
    }

private:
    const QByteArray& m_bytes;
    int m_position = 0;
    int m_line = 1;
};

TCsvParse refuse(int line, const QString& what)
{
    TCsvParse out;
    out.reason = QStringLiteral("line %1: %2").arg(line).arg(what);
    return out;
}

QString lineEndMissing()
{
    return QStringLiteral("the line has no end (the file is cut short)");
}

// The rest of a row as its field, or why the row is refused: it has no end, or the field is
// too long.
bool takeField(TLineReader& reader, QByteArray* field, QString* reason)
{
    if (!reader.takeLine(field)) {
        *reason = lineEndMissing();
        return false;
    }
    if (field->size() < kLongestField)
        return true;
    *reason = QStringLiteral("a field of %1 characters or more").arg(kLongestField);
    return false;
}

bool isPlainText(const QByteArray& text)
{
    for (const char c : text)
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return false;
    return true;
}

QByteArray padded(const QByteArray& field, int length)
{
    return field.leftJustified(length, ' ', true);
}

TCsvParse parseNames(TLineReader& reader, const TNameRows& names)
{
    TCsvParse out;
    // A file holding its header line only (as earlier exports wrote them) names nothing.
    if (reader.atEnd()) {
        out.accepted = true;
        return out;
    }
    for (int i = 0; i < names.channelCount; ++i) {
        const int line = reader.line();
        QByteArray field;
        QString reason;
        if (!takeField(reader, &field, &reason))
            return refuse(line, reason);
        const QByteArray name = padded(field, kNameLength);
        if (!isPlainText(name))
            return refuse(line, QStringLiteral("expected a name of plain ASCII characters"));
        out.rows.append(
            { names.element, names.firstParameter, short(names.firstChannel + i), name });
    }
    out.accepted = true;
    return out;
}

TCsvParse parsePatches(
    TLineReader& reader, const TFileFormat& format, const TChannelCount& channelCount)
{
    TCsvParse out;
    for (int g = 0; g < format.groupCount; ++g) {
        const TPatchGroup& group = format.groups[g];
        const QList<QByteArray>& destinations = codeTable(group.destinationTable);
        const int perChannel = group.lastParameter - group.firstParameter + 1;
        const int rows = groupRowCount(group, channelCount(group.element));
        for (int r = 0; r < rows; ++r) {
            const int line = reader.line();
            const QByteArray expected = destinations.at(group.firstDestination + r) + ',';
            if (!reader.startsWith(expected)) {
                return refuse(line,
                    reader.endsWithin(expected)
                        ? lineEndMissing()
                        : QStringLiteral("expected %1").arg(quoted(expected)));
            }
            reader.skip(int(expected.size()));
            QByteArray field;
            QString reason;
            if (!takeField(reader, &field, &reason))
                return refuse(line, reason);
            out.rows.append({ group.element, short(group.firstParameter + r % perChannel),
                short(r / perChannel), padded(field, kCodeLength) });
        }
    }
    out.accepted = true;
    return out;
}

const TPatchGroup* groupOf(const TFileFormat& format, short element)
{
    for (int g = 0; g < format.groupCount; ++g)
        if (format.groups[g].element == element)
            return &format.groups[g];
    return nullptr;
}

QByteArray nameBytes(IMemAPI& api, const TNameRows& names, short channel)
{
    QByteArray name;
    for (int w = 0; w < kNameLength / kCodeLength; ++w) {
        const auto word = quint32(
            api.MAPI_getValue(names.element, short(names.firstParameter + w), channel, 0, nullptr));
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = char((word >> shift) & 0xFF);
            name += isPlainText(QByteArray(1, c)) ? c : ' ';
        }
    }
    return name;
}

QString filesList(const QStringList& files)
{
    return files.join(QStringLiteral(", "));
}

} // namespace

TCsvParse parseFile(int fileIndex, const QByteArray& bytes, const TChannelCount& channelCount)
{
    const TFileFormat& format = fileFormat(fileIndex);
    TLineReader reader(bytes);
    QByteArray header;
    if (!reader.startsWith(format.header))
        return refuse(1, QStringLiteral("expected %1").arg(quoted(format.header)));
    if (!reader.takeLine(&header) || header != format.header)
        return refuse(
            1, QStringLiteral("expected the line to end after %1").arg(quoted(format.header)));
    return format.names ? parseNames(reader, *format.names)
                        : parsePatches(reader, format, channelCount);
}

QByteArray writeFile(int fileIndex, IMemAPI& api, int* uncoded)
{
    const TFileFormat& format = fileFormat(fileIndex);
    QByteArray out;
    out.reserve(format.bufferSize);
    out += format.header;
    out += kLineEnd;
    if (format.names) {
        const TNameRows& names = *format.names;
        for (int i = 0; i < names.channelCount; ++i)
            out += nameBytes(api, names, short(names.firstChannel + i)) + kLineEnd;
        return out;
    }
    for (int g = 0; g < format.groupCount; ++g) {
        const TPatchGroup& group = format.groups[g];
        const QList<QByteArray>& destinations = codeTable(group.destinationTable);
        const QList<QByteArray>& sources = codeTable(group.sourceTable);
        const int perChannel = group.lastParameter - group.firstParameter + 1;
        const int rows = groupRowCount(group, api.MAPI_channelCount(group.element, nullptr));
        for (int r = 0; r < rows; ++r) {
            const int value = api.MAPI_getValue(group.element,
                short(group.firstParameter + r % perChannel), short(r / perChannel), 0, nullptr);
            const bool coded = value >= 0 && value < sources.size();
            if (!coded && uncoded)
                ++*uncoded;
            out += destinations.at(group.firstDestination + r) + ','
                + (coded ? sources.at(value) : sources.at(0)) + kLineEnd;
        }
    }
    return out;
}

TApplyCount applyRows(IMemAPI& api, int fileIndex, const QList<TCsvRow>& rows)
{
    const TFileFormat& format = fileFormat(fileIndex);
    TApplyCount count;
    for (const TCsvRow& row : rows) {
        if (format.names) {
            for (int w = 0; w < kNameLength / kCodeLength; ++w) {
                quint32 word = 0;
                for (int i = 0; i < kCodeLength; ++i)
                    word = (word << 8) | uchar(row.field.at(w * kCodeLength + i));
                if (api.MAPI_setValue(row.element, short(row.parameter + w), row.channel, int(word),
                        kAllChangeMarks, 1)
                    != 0)
                    ++count.refused;
            }
            continue;
        }
        const TPatchGroup* group = groupOf(format, row.element);
        const int value = group ? valueOfCode(group->sourceTable, row.field) : -1;
        if (value < 0 || value > api.MAPI_getMaxValue(row.element, row.parameter, 0, nullptr)) {
            ++count.unknownCodes;
            continue;
        }
        if (api.MAPI_setValue(row.element, row.parameter, row.channel, value, kAllChangeMarks, 1)
            != 0)
            ++count.refused;
    }
    return count;
}

QString findInFolder(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (dir.exists(fileName))
        return fileName;
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

TTransferReport exportFiles(IMemAPI& api, const QString& folder, const TAskOverwrite& ask)
{
    TTransferReport report;
    bool yesToAll = false;
    for (int f = 0; f < kFileCount; ++f) {
        const QString fileName = QString::fromLatin1(fileFormat(f).fileName);
        const QString existing = findInFolder(folder, fileName);
        if (!existing.isEmpty() && !yesToAll) {
            const int answer = ask ? ask(folder, existing) : kYes;
            if (answer == kNo) {
                report.skipped << existing;
                continue;
            }
            if (answer != kYes && answer != kYesToAll) {
                report.cancelled = true;
                return report;
            }
            yesToAll = answer == kYesToAll;
        }
        const QString name = existing.isEmpty() ? fileName : existing;
        const FileWrite written
            = writeFileChecked(QDir(folder).filePath(name), writeFile(f, api, &report.uncoded));
        if (written)
            report.done << name;
        else
            report.failed << QStringLiteral("%1: %2").arg(name, written.error);
    }
    return report;
}

TTransferReport importFiles(IMemAPI& api, const QString& folder)
{
    TTransferReport report;
    const TChannelCount channels
        = [&api](short element) { return int(api.MAPI_channelCount(element, nullptr)); };
    for (int f = 0; f < kFileCount; ++f) {
        const TFileFormat& format = fileFormat(f);
        const QString name = findInFolder(folder, QString::fromLatin1(format.fileName));
        if (name.isEmpty()) {
            report.skipped << QString::fromLatin1(format.fileName);
            continue;
        }
        const NS_Utilities::TFileStart start
            = NS_Utilities::readFileStart(QDir(folder).filePath(name), format.bufferSize);
        if (!start.read) {
            report.failed << QStringLiteral("%1: %2").arg(name, start.why);
            continue;
        }
        const QByteArray& bytes = start.bytes;
        if (start.more)
            report.notes << QStringLiteral("%1: only its first %2 bytes were read.")
                                .arg(name)
                                .arg(format.bufferSize);
        const TCsvParse parse = parseFile(f, bytes, channels);
        if (!parse.accepted) {
            report.failed << QStringLiteral("%1, %2").arg(name, parse.reason);
            continue;
        }
        const TApplyCount count = applyRows(api, f, parse.rows);
        report.unknownCodes += count.unknownCodes;
        report.refused += count.refused;
        report.done << name;
    }
    return report;
}

QString reportText(const TTransferReport& report, bool exported, const QString& folder)
{
    if (report.cancelled)
        return QString();
    QStringList lines;
    lines << QStringLiteral("CSV files in %1:").arg(QDir::toNativeSeparators(folder));
    if (!report.done.isEmpty())
        lines << (exported ? QStringLiteral("Written: %1") : QStringLiteral("Imported: %1"))
                     .arg(filesList(report.done));
    if (!report.skipped.isEmpty())
        lines << (exported ? QStringLiteral("Not overwritten: %1")
                           : QStringLiteral("Not found: %1"))
                     .arg(filesList(report.skipped));
    for (const QString& failure : report.failed)
        lines << (exported ? QStringLiteral("Not written: %1") : QStringLiteral("Refused: %1"))
                     .arg(failure);
    if (report.uncoded)
        lines << QStringLiteral("Patches without a code, written as NONE: %1").arg(report.uncoded);
    if (report.unknownCodes)
        lines << QStringLiteral("Source codes naming no source (those patches are kept): %1")
                     .arg(report.unknownCodes);
    if (report.refused)
        lines << QStringLiteral("Values the console model refused: %1").arg(report.refused);
    lines << report.notes;
    return lines.join(QLatin1Char('\n'));
}

} // namespace NSPatchCsv
