// The row headers of the patch grids: the row widgets (a channel label and its name), their
// names bound to the model, their labels and colours.
#pragma once

#include "CGridLayout.h"
#include "IMemAPI.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

class CNameEditor;
class QWidget;

// Row numbers of the row lists: 0-63 input channels (on the 32-channel frame rows 32 and up are
// the stereo inputs, channel row + 16), 64-79 mixes, 80-87 matrices, 88-90 stereo L, R and mono,
// 91-93 the monitor outputs.
enum TPatchRow {
    kFirstInputRow = 0,
    kFirstMixRow = 64,
    kFirstMatrixRow = 80,
    kFirstStereoRow = 88,
    kFirstMonitorRow = 91,
    kRowEnd = 94,
};

// The channel of an input row: row, or row + 16 from row 32 on on the 32-channel frame.
int inputRowChannel(int row, bool is48);

// Binds the name editor of a row to the 8-character name of the row's channel; the monitor rows
// get a read-only editor and no binding, a negative or unknown row nothing. The observer is
// connected with the window's widgets.
void bindRowName(CNameEditor* editor, int row, IMemAPI* mem);
// The named address of a row's name (empty for rows without one).
QString rowNameAddress(int row, bool is48);

// The label of row n (from 1): fromModel, the model's channel label of an input row (empty
// without a model); otherwise the fixed bus labels "MIX 1" ... "MONITOR C" (empty outside 1-30).
QString rowLabelText(IMemAPI* mem, bool fromModel, int n, bool pairFlag);
// Sets every label inside rowFrame to the model label of row index + 1.
void refreshRowLabels(IMemAPI* mem, QWidget* rowFrame, int index, bool pairFlag);

// The four colours of a row widget.
struct TRowColours {
    QColor labelText;
    QColor labelBack;
    QColor nameText;
    QColor nameBack;
};
// Input-side rows are blue, output-side rows orange; the highlighted row is the one under the
// grid cursor.
const TRowColours& patchRowColours(bool inputSide, bool highlighted);
// Colours every label and name editor inside rowFrame.
void colourRowHeader(QObject* rowFrame, const QColor& labelText, const QColor& labelBack,
    const QColor& nameText, const QColor& nameBack);
void colourRowHeader(QObject* rowFrame, const TRowColours& colours);

// The row header of a patch grid: one row widget ("baseFrameIn": label "chDisplay" and name
// "nameEditor") per row, in blocks of four. The names are bound as the rows are made when the
// memory API is known, else when it is handed in.
class CPatchRowHeader : public NS_Utilities::CGridLayout {
    Q_OBJECT
public:
    // rows rows stacked downward at (0, 0) inside parent, 2 pixels apart.
    CPatchRowHeader(QWidget* parent, int rows, bool inputSide, IMemAPI* mem);

    // Binds the pending names, the first as row firstRow() and the others after it. Nothing for
    // null or the API already bound.
    void setMemAPI(IMemAPI* mem);
    IMemAPI* memAPI() const { return m_mem; }
    bool inputSide() const { return m_inputSide; }
    int firstRow() const { return m_inputSide ? kFirstInputRow : kFirstMixRow; }
    int pendingCount() const { return int(m_pending.size()); }

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int number, int cellData) override;

private:
    IMemAPI* m_mem;
    bool m_inputSide;
    QList<QPointer<CNameEditor>> m_pending;
};

// The input channels' rows: model labels, blue, names from row 0.
class inputPatchRowHeader : public CPatchRowHeader {
    Q_OBJECT
public:
    inputPatchRowHeader(QWidget* parent, int rows, IMemAPI* mem = nullptr)
        : CPatchRowHeader(parent, rows, true, mem)
    {
    }
};

// The bus rows: fixed labels, orange, names from row 64 (mixes, matrices, stereo).
class outputPatchRowHeader : public CPatchRowHeader {
    Q_OBJECT
public:
    outputPatchRowHeader(QWidget* parent, int rows, IMemAPI* mem = nullptr)
        : CPatchRowHeader(parent, rows, false, mem)
    {
    }
};
