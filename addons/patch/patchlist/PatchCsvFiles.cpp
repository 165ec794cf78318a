// The patch list CSV reader and writer and the folder export and import built on them.
#include "PatchCsvFiles.h"

#include "IMemAPI.h"
#include "PatchCsvFormat.h"
#include "win/checkedfile.h"
#include "win/regularfile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace NSPatchCsv {

namespace {

// The three bytes of the UTF-8 mark. Reading skips them when present and leaves them out of the
// size limit; writeFile writes none.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr unsigned int kAllChangeMarks = 2047;

QString quoted(const QByteArray& bytes)
{
    return QLatin1Char('"') + QString::fromLatin1(bytes) + QLatin1Char('"');
}

// Walks the bytes of one file line by line after a leading byte order mark; line 1 is the
// header.
class TLineReader {
public:
    // Keeps a reference to bytes, which must outlive the reader.
    explicit TLineReader(const QByteArray& bytes)
        : m_bytes(bytes)
        , m_end(int(bytes.size()))
    {
        if (m_bytes.startsWith(kByteOrderMark))
            m_position = int(qstrlen(kByteOrderMark));
        m_start = m_position;
    }
    // The line about to be read. takeLine moves it on, so callers note it first when a message is
    // to name the line they took.
    int line() const { return m_line; }
    bool atEnd() const { return m_position >= m_end; }
    // The bytes of the file after the byte order mark.
    int contentSize() const { return m_end - m_start; }
    // Whether the line goes on with text.
    bool startsWith(const QByteArray& text) const { return rest(text.size()) == text; }
    // Whether the bytes end inside text, which they follow so far.
    bool endsWithin(const QByteArray& text) const
    {
        // Also true when nothing is left, since every text starts with an empty one. With AB left,
        // the text ABC is ended within, while ACB is not.
        const QByteArrayView left = rest(m_end - m_position);
        return left.size() < text.size() && QByteArrayView(text).startsWith(left);
    }
    void skip(int count) { m_position = std::min(m_position + count, m_end); }

    // The rest of the line, and the reader moves to the next line; false when the file has
    // ended: there is no further line. The end of the file ends a line.
    bool takeLine(QByteArray* text)
    {
        // CR LF, a lone CR and a lone LF each end one line: A, CR LF, CR LF, B reads as A, an
        // empty line and B. A line end that closes the file adds no empty line after it.
        int end = m_position;
        while (end < m_end && m_bytes.at(end) != '\r' && m_bytes.at(end) != '\n')
            ++end;
        // An empty line stops at its own line end, so atEnd is still false and it counts as a
        // line. Once the file has ended, text and line number stay as they were.
        if (end == m_position && atEnd())
            return false;
        *text = m_bytes.mid(m_position, end - m_position);
        m_position = end;
        if (m_position < m_end && m_bytes.at(m_position) == '\r')
            ++m_position;
        if (m_position < m_end && m_bytes.at(m_position) == '\n')
            ++m_position;
        ++m_line;
        return true;
    }

private:
    QByteArrayView rest(qsizetype count) const
    {
        // sliced needs a range inside the array: m_position never passes m_end, and the count is
        // cut to what is left.
        return QByteArrayView(m_bytes).sliced(
            m_position, std::min<qsizetype>(count, m_end - m_position));
    }

    const QByteArray& m_bytes;
    int m_position = 0;
    int m_start = 0;
    int m_end = 0;
    int m_line = 1;
};

TCsvParse refusal(const QString& reason)
{
    TCsvParse out;
    out.reason = reason;
    return out;
}

TCsvParse refuse(int line, const QString& what)
{
    return refusal(QStringLiteral("line %1: %2").arg(line).arg(what));
}

// The code a line starts with, when it is one of a table's codes that the 32-channel frame
// lacks; an empty text otherwise.
QByteArray lackedCodeAt(const TLineReader& reader, int table)
{
    // The comma is compared too, so a code that merely begins a longer code does not match it.
    for (const QByteArray& code : codeTable(table))
        if (reader.startsWith(code + ',') && lackedOn32(table, valueOfCode(table, code)))
            return code;
    return QByteArray();
}

QString lackedChannel(const QByteArray& code)
{
    return QStringLiteral("%1 is a channel the 32-channel frame lacks").arg(quoted(code));
}

QString fileEndsBefore(const QString& expected)
{
    return QStringLiteral("the file ends before this line; expected %1").arg(expected);
}

QString quotedField()
{
    return QStringLiteral("a quoted field (the files are read without quotes)");
}

bool isPlainText(const QByteArray& text)
{
    for (const char c : text)
        if (uchar(c) < 0x20 || uchar(c) > 0x7E)
            return false;
    return true;
}

// A character a name row can carry: plain text but the quote and the comma, which a
// spreadsheet reads as the marks of its fields.
bool isNameCharacter(char c)
{
    return uchar(c) >= 0x20 && uchar(c) <= 0x7E && c != '"' && c != ',';
}

QByteArray padded(const QByteArray& field, int length)
{
    // Fills with blanks or cuts, so the result has exactly length bytes: AB at length 4 becomes AB
    // and two blanks, ABCDE becomes ABCD. applyRows indexes name fields relying on this.
    return field.leftJustified(length, ' ', true);
}

// Why a name row's text is no name, or an empty text for a name.
QString nameFault(const QByteArray& field)
{
    // Tested ahead of the general quote check, so that a row a spreadsheet wrapped in quotes gets
    // the message on quoted fields. An empty field passes every test and becomes a blank name.
    if (field.startsWith('"'))
        return quotedField();
    if (field.contains('"') || field.contains(','))
        return QStringLiteral("a name with a quote or a comma (a name row is one field)");
    if (field.size() > kNameLength)
        return QStringLiteral("a name of more than %1 characters").arg(kNameLength);
    if (!isPlainText(field))
        return QStringLiteral("expected a name of plain ASCII characters");
    return QString();
}

TCsvParse parseNames(TLineReader& reader, const TNameRows& names, bool is48)
{
    TCsvParse out;
    // A file holding its header line only (as earlier exports wrote them) names nothing.
    if (reader.atEnd()) {
        // Accepted without rows, so applyRows sets nothing and leaves the undo buffers alone.
        out.accepted = true;
        return out;
    }
    const int channels = is48 ? names.channelCount : names.channelsOn32;
    for (int i = 0; i < channels; ++i) {
        const int line = reader.line();
        QByteArray field;
        if (!reader.takeLine(&field)) {
            return refuse(line,
                fileEndsBefore(QStringLiteral("a name for each of the %1 channels").arg(channels)));
        }
        const QString fault = nameFault(field);
        if (!fault.isEmpty())
            return refuse(line, fault);
        // One row carries the whole name under its first parameter; applyRows splits it into words
        // over the following ones.
        out.rows.append({ names.element, names.firstParameter, short(names.firstChannel + i),
            padded(field, kNameLength) });
    }
    // Further names would be those of the channels the 32-channel frame lacks.
    QByteArray field;
    // Runs only for the 32-channel frame, as otherwise i already equals channelCount. Empty lines
    // are let through, but a line of blanks is not empty and is refused. line is set before each
    // takeLine in the condition and so names the line just taken.
    for (int i = channels, line = reader.line(); i < names.channelCount && reader.takeLine(&field);
         ++i, line = reader.line()) {
        if (field.isEmpty())
            continue;
        const QByteArray code = codeTable(names.codeTable).value(i).trimmed();
        return refuse(line,
            QStringLiteral("a name for %1, a channel the 32-channel frame lacks")
                .arg(QString::fromLatin1(code)));
    }
    out.accepted = true;
    return out;
}

TCsvParse parsePatches(TLineReader& reader, const TFileFormat& format,
    const TChannelCount& channelCount, bool is48)
{
    TCsvParse out;
    for (int g = 0; g < format.groupCount; ++g) {
        const TPatchGroup& group = format.groups[g];
        const QList<QByteArray>& destinations = codeTable(group.destinationTable);
        // Parameters run fastest within a channel: with 2 per channel, row 5 is parameter 5 % 2 =
        // 1 of channel 5 / 2 = 2.
        const int perChannel = group.lastParameter - group.firstParameter + 1;
        const int rows = groupRowCount(group, channelCount(group.element));
        for (int r = 0; r < rows; ++r) {
            const int destination = group.firstDestination + r;
            // No line is read for a lacked destination, but r still counts it, so the rows after
            // it keep their parameter and channel.
            if (!is48 && lackedOn32(group.destinationTable, destination))
                continue;
            const int line = reader.line();
            const QByteArray expected = destinations.at(destination) + ',';
            if (reader.startsWith("\""))
                return refuse(line, quotedField());
            if (!reader.startsWith(expected)) {
                // The rows have a fixed order, so any other start is an error; the tests below
                // only pick the message, the most specific cause first. atEnd must come before
                // endsWithin, which is true for an empty rest as well.
                const QByteArray lacked
                    = is48 ? QByteArray() : lackedCodeAt(reader, group.destinationTable);
                if (!lacked.isEmpty())
                    return refuse(line, lackedChannel(lacked));
                if (reader.atEnd())
                    return refuse(line, fileEndsBefore(quoted(expected)));
                return refuse(line,
                    reader.endsWithin(expected)
                        ? QStringLiteral("the file ends inside the line; expected %1")
                              .arg(quoted(expected))
                        : QStringLiteral("expected %1").arg(quoted(expected)));
            }
            reader.skip(int(expected.size()));
            // The end of the file right after the comma ends the row with an empty field.
            QByteArray field;
            reader.takeLine(&field);
            if (field.startsWith('"'))
                return refuse(line, quotedField());
            // Must come before padded, which cuts to kCodeLength and would hide the real length.
            if (field.size() >= kLongestField) {
                return refuse(
                    line, QStringLiteral("a field of %1 characters or more").arg(kLongestField));
            }
            const QByteArray code = padded(field, kCodeLength);
            // Only lacked sources are refused here. A code that names no source is left to
            // applyRows, which counts it and keeps that patch.
            if (!is48 && lackedOn32(group.sourceTable, valueOfCode(group.sourceTable, code))) {
                return refuse(line,
                    QStringLiteral("%1 is a source the 32-channel frame lacks").arg(quoted(code)));
            }
            out.rows.append({ group.element, short(group.firstParameter + r % perChannel),
                short(r / perChannel), code });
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
        // High byte first, the order in which applyRows packs: 0x41424320 gives ABC and a blank.
        // Characters a name row cannot carry become blanks, so the name keeps its length and
        // nameFault accepts it on import.
        for (int shift = 24; shift >= 0; shift -= 8) {
            const char c = char((word >> shift) & 0xFF);
            name += isNameCharacter(c) ? c : ' ';
        }
    }
    return name;
}

QString filesList(const QStringList& files)
{
    return files.join(QStringLiteral(", "));
}

} // namespace

int bytesToRead(int fileIndex)
{
    // The extra byte lets parseFile see that a file is too long: with a bufferSize of 1000 up to
    // 1004 bytes are read, and with the mark taken off 1001 are left, over the limit.
    return fileFormat(fileIndex).bufferSize + int(qstrlen(kByteOrderMark)) + 1;
}

TCsvParse parseFile(
    int fileIndex, const QByteArray& bytes, const TChannelCount& channelCount, bool is48)
{
    // Sets nothing in the model and returns rows only for a file without a fault, so one bad line
    // refuses the whole file before any of it is applied.
    const TFileFormat& format = fileFormat(fileIndex);
    TLineReader reader(bytes);
    // True also for a file holding just the byte order mark.
    if (reader.atEnd())
        return refusal(QStringLiteral("the file is empty"));
    if (reader.contentSize() > format.bufferSize) {
        return refusal(
            QStringLiteral("the file is longer than the %1 bytes it may hold").arg(format.bufferSize));
    }
    QByteArray header;
    if (!reader.startsWith(format.header))
        return refuse(1, QStringLiteral("expected %1").arg(quoted(format.header)));
    // The first test only proved that the line begins right; further text on it, such as an added
    // comma, is refused here.
    if (!reader.takeLine(&header) || header != format.header) {
        return refuse(
            1, QStringLiteral("expected the line to end after %1").arg(quoted(format.header)));
    }
    return format.names ? parseNames(reader, *format.names, is48)
                        : parsePatches(reader, format, channelCount, is48);
}

QByteArray writeFile(int fileIndex, IMemAPI& api, TWriteCount* count)
{
    const TFileFormat& format = fileFormat(fileIndex);
    const bool is48 = is48ChannelFrame(&api);
    QByteArray out;
    out.reserve(format.bufferSize);
    out += format.header;
    out += kLineEnd;
    if (format.names) {
        const TNameRows& names = *format.names;
        const int channels = is48 ? names.channelCount : names.channelsOn32;
        for (int i = 0; i < channels; ++i)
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
            const int destination = group.firstDestination + r;
            // Leaves out the same rows as parsePatches skips, so a file written on a frame can be
            // read back on that frame.
            if (!is48 && lackedOn32(group.destinationTable, destination))
                continue;
            const int value = api.MAPI_getValue(group.element,
                short(group.firstParameter + r % perChannel), short(r / perChannel), 0, nullptr);
            // A value outside the source table has no code, and one the frame lacks would be
            // refused on import; both are written as the table's entry 0. At most one of the two
            // counts grows per row, as lacked needs coded.
            const bool coded = value >= 0 && value < sources.size();
            const bool lacked = coded && !is48 && lackedOn32(group.sourceTable, value);
            // count may be null, and it is added to, not reset, so exportFiles can sum over its
            // files.
            if (count) {
                count->uncoded += coded ? 0 : 1;
                count->lacked += lacked ? 1 : 0;
            }
            out += destinations.at(destination) + ','
                + (coded && !lacked ? sources.at(value) : sources.at(0)) + kLineEnd;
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
                // First character in the high byte: ABCD gives 0x41424344. uchar keeps a byte from
                // being widened with its sign.
                for (int i = 0; i < kCodeLength; ++i)
                    word = (word << 8) | uchar(row.field.at(w * kCodeLength + i));
                // Refusals count per word, so one name can add more than one; the remaining words
                // are still tried.
                if (api.MAPI_setValue(row.element, short(row.parameter + w), row.channel, int(word),
                        kAllChangeMarks, 1)
                    != 0)
                    ++count.refused;
            }
            continue;
        }
        const TPatchGroup* group = groupOf(format, row.element);
        const int value = group ? valueOfCode(group->sourceTable, row.field) : -1;
        // A code without a value, or a value above the maximum the model reports, leaves the
        // present patch alone and goes on with the next row.
        if (value < 0 || value > api.MAPI_getMaxValue(row.element, row.parameter, 0, nullptr)) {
            ++count.unknownCodes;
            continue;
        }
        if (api.MAPI_setValue(row.element, row.parameter, row.channel, value, kAllChangeMarks, 1)
            != 0)
            ++count.refused;
    }
    // As after a library load: an earlier undo step would write its values over the imported
    // ones.
    if (!rows.isEmpty())
        api.MAPI_flushUndoBuffers();
    return count;
}

QString findInFolder(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    // The exact name wins. Otherwise the first entry in name order that differs only in case is
    // returned as spelled on disk, so that export writes to that file instead of adding a second
    // one where case counts.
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
            // Without a callback an existing file is overwritten.
            const int answer = ask ? ask(folder, existing) : kYes;
            if (answer == kNo) {
                report.skipped << existing;
                continue;
            }
            // Any other answer stops the export; files written before it stay and remain in
            // report.done.
            if (answer != kYes && answer != kYesToAll) {
                report.cancelled = true;
                return report;
            }
            yesToAll = answer == kYesToAll;
        }
        const QString name = existing.isEmpty() ? fileName : existing;
        // The content is made before the write, so report.written also counts patches of a file
        // that then fails to be written.
        const FileWrite written
            = writeFileChecked(QDir(folder).filePath(name), writeFile(f, api, &report.written));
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
    const bool is48 = is48ChannelFrame(&api);
    // Each file stands alone: a missing, unreadable or refused one is noted and the loop goes on,
    // while files applied before it stay applied.
    for (int f = 0; f < kFileCount; ++f) {
        const TFileFormat& format = fileFormat(f);
        const QString name = findInFolder(folder, QString::fromLatin1(format.fileName));
        if (name.isEmpty()) {
            report.skipped << QString::fromLatin1(format.fileName);
            continue;
        }
        // The byte order mark and one byte more than the kind holds: the parse tells a file
        // cut short from a whole one.
        const TFileStart start = readFileStart(QDir(folder).filePath(name), bytesToRead(f));
        if (!start.read) {
            report.failed << QStringLiteral("%1: %2").arg(name, start.why);
            continue;
        }
        const TCsvParse parse = parseFile(f, start.bytes, channels, is48);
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
    // A cancelled export gives an empty text even if some files were written.
    if (report.cancelled)
        return QString();
    QStringList lines;
    lines << QStringLiteral("CSV files in %1:").arg(QDir::toNativeSeparators(folder));
    if (!report.done.isEmpty())
        lines << (exported ? QStringLiteral("Written: %1") : QStringLiteral("Imported: %1"))
                     .arg(filesList(report.done));
    // skipped means two things: files the user kept on export, files not in the folder on import.
    if (!report.skipped.isEmpty())
        lines << (exported ? QStringLiteral("Not overwritten: %1")
                           : QStringLiteral("Not found: %1"))
                     .arg(filesList(report.skipped));
    for (const QString& failure : report.failed)
        lines << (exported ? QStringLiteral("Not written: %1") : QStringLiteral("Refused: %1"))
                     .arg(failure);
    // These two counts come from writeFile and the two below from applyRows, so an export shows
    // only the former and an import only the latter; zero counts get no line.
    if (report.written.uncoded) {
        lines << QStringLiteral("Patches without a code, written as NONE: %1")
                     .arg(report.written.uncoded);
    }
    if (report.written.lacked) {
        lines << QStringLiteral("Patches to sources the 32-channel frame lacks, written as NONE: %1")
                     .arg(report.written.lacked);
    }
    if (report.unknownCodes)
        lines << QStringLiteral("Source codes naming no source (those patches are kept): %1")
                     .arg(report.unknownCodes);
    if (report.refused)
        lines << QStringLiteral("Values the console model refused: %1").arg(report.refused);
    return lines.join(QLatin1Char('\n'));
}

} // namespace NSPatchCsv
