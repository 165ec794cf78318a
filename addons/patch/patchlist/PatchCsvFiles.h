// Reading and writing the patch list CSV files over the console model: one reader, one writer,
// and the export and import of a whole folder with the report the user is shown.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class IMemAPI;

namespace NSPatchCsv {

// One row the check pass accepted: where it goes and its field (a patch row's source code of
// four characters, a name row's eight characters).
struct TCsvRow {
    short element;
    short parameter;
    short channel;
    QByteArray field;
};

struct TCsvParse {
    bool accepted = false;
    QString reason; // why the file was refused: the line and what was expected there
    QList<TCsvRow> rows;
};

// The channels the model has of an element (rows of a patch group).
using TChannelCount = std::function<int(short element)>;

// The bytes an import reads of a file: the file's buffer size, a leading UTF-8 byte order mark
// (which does not count) and one byte more, so that parseFile tells a file that is too long.
int bytesToRead(int fileIndex);

// Checks a file against the format of the frame (is48: the 48-channel frame, else the
// 32-channel one, which has no rows for inputs 33 to 48 and takes no source it lacks); only a
// file accepted in full carries rows. bytes are the file's first bytesToRead bytes (or all of a
// shorter file): a file longer than its buffer size is refused. Accepts CR LF, CR and LF line
// ends, skips a leading UTF-8 byte order mark, and the end of the file ends its last row.
TCsvParse parseFile(
    int fileIndex, const QByteArray& bytes, const TChannelCount& channelCount, bool is48);

// What an export wrote as "NONE" in place of a patch's source.
struct TWriteCount {
    int uncoded = 0; // values no source code stands for
    int lacked = 0; // sources the 32-channel frame lacks
};
// The file's bytes as the model holds its names and patches now, with the rows of the model's
// frame.
QByteArray writeFile(int fileIndex, IMemAPI& api, TWriteCount* count = nullptr);

struct TApplyCount {
    int unknownCodes = 0; // source codes that stand for no value of their parameter
    int refused = 0; // writes the model refused
};
// Writes accepted rows into the model (every change mark, sent to the console).
TApplyCount applyRows(IMemAPI& api, int fileIndex, const QList<TCsvRow>& rows);

// The entry of folder named fileName regardless of case (the exact name first), or an empty
// text when there is none.
QString findInFolder(const QString& folder, const QString& fileName);

// The overwrite question's answers (the ids of its buttons).
enum TOverwriteAnswer { kCancel = 0, kYes = 1, kYesToAll = 2, kNo = 3 };
using TAskOverwrite = std::function<int(const QString& folder, const QString& fileName)>;

struct TTransferReport {
    bool cancelled = false;
    QStringList done; // files written or imported
    QStringList skipped; // not overwritten (export), not found (import)
    QStringList failed; // "FILE: reason"
    TWriteCount written; // export: sources written as "NONE"
    int unknownCodes = 0; // import
    int refused = 0; // import: writes the model refused
};

// Writes the five files into folder, asking before a file that exists is replaced. A file that
// cannot be written keeps its old bytes.
TTransferReport exportFiles(IMemAPI& api, const QString& folder, const TAskOverwrite& ask);
// Reads the five files from folder; a file refused changes nothing, the others are applied.
TTransferReport importFiles(IMemAPI& api, const QString& folder);
// The report as the user reads it; empty for a cancelled run.
QString reportText(const TTransferReport& report, bool exported, const QString& folder);

} // namespace NSPatchCsv
