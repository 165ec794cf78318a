// TInsertPatchWindow: the insert patch pages: the insert sends (INSERT OUT) and returns
// (INSERT IN) of a run of channels as two grids side by side that share one row header and
// scroll together. Each page states what differs in a TInsertPatchSide table.
#pragma once

#include "CGrid.h"
#include "CPatchEditor.h"
#include "CSimpleNotifier.h"
#include "NSPatchCommon.h"
#include "PatchGridSetup.h"
#include "PatchRows.h"
#include "TPatchGridWindow.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

// One return element of the INSERT IN grid: its channels are rows in turn.
struct TInsertReturn {
    const char* address; // resolved as "name/parameter"
    int channels; // -1: one per row
};

struct TInsertPatchSide {
    bool inputSide;
    const char* leftSite;
    const char* rightSite;
    TPatchPageImages left;
    TPatchPageImages right;
    const char* rightAddress;
    // The send of row r is source r + sendOffset of the output ports.
    int sendOffset;
    QColor cursorLine;
    // The text of row r's insert point: list text of r + offset.
    int pointList;
    int pointOffset;
    const TInsertReturn* returns;
    int returnCount;
};

namespace NSInsertPatch {
// The return sources start after the input channels and the stereo inputs: slot inputs, then
// the rack outputs.
constexpr int kFirstReturnSource = 57;
constexpr int kColumns = 64;
constexpr int kPortList = 152;
constexpr int kOutputSourceList = 16;
constexpr int kInputSourceList = 15;
constexpr int kFirstSlotPort = 16; // the send columns in the output port numbering
constexpr int kFirstRackColumn = 48;
constexpr int kRackInputs = 16;
constexpr int kFirstRackInputText = 105;
constexpr short kRackMountType = 125;

// The send columns in column order: slot outputs, then rack inputs.
inline IMemAPI::TSymbolicAddress* sendKeys()
{
    static IMemAPI::TSymbolicAddress keys[] = { { "kPatchOutSlotOutSrc/kSlotOut1", 0xFFFF, 0xFFFF },
        { "kPatchOutRackSrc/kRackIn1", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    return keys;
}
} // namespace NSInsertPatch

template <class Form> class TInsertPatchWindow : public TPatchGridWindow<Form> {
public:
    TInsertPatchWindow(const TInsertPatchSide& side, IGenericEditorPluginInterface* addOn,
        IClientServices* services, QWidget* parent, Qt::WindowFlags flags)
        : TPatchGridWindow<Form>(addOn, services, side.inputSide, parent, flags)
        , m_side(side)
    {
    }

    CPatchEditor* leftPage() const { return m_left; }
    CPatchEditor* rightPage() const { return m_right; }
    CGrid* sendGrid() const { return m_left ? m_left->grid() : nullptr; }
    CGrid* returnGrid() const { return m_right ? m_right->grid() : nullptr; }

    LONG setMemAPI(IMemAPI* memApi) override
    {
        using namespace NSInsertPatch;
        if (memApi == this->boundMemAPI())
            return 0;
        const bool first = !this->boundMemAPI();
        this->m_common->setMemAPI(memApi);
        if (!memApi || !first)
            return 0;
        if (!m_left)
            buildPages(memApi);
        IMemAPI::TSymbolicAddress* keys = sendKeys();
        if (keys[0].element == 0xFFFF)
            memApi->MAPI_resolveAddressTable(keys);
        m_left->setRowHeaderMemAPI(memApi, m_side.inputSide);
        CSimpleNotifier* pairMode = m_side.inputSide
            ? CSimpleNotifier::Create(*memApi, this->m_common,
                QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                SLOT(onVerticalPairModeChange(int)))
            : nullptr;
        memApi->MAPI_connectWidgets(this, 0);
        const TPortGroup groups[]
            = { { 3, 16, m_side.sendOffset, 0 }, { 8, 2, m_side.sendOffset, 0 } };
        appendPortAddresses(sendGrid(), keys, groups, 2);
        appendReturnLines(memApi);
        if (pairMode)
            this->m_common->onVerticalPairModeChange(pairMode->getValue());
        this->resize(this->size().expandedTo(this->minimumSizeHint()));
        return 0;
    }

protected:
    // Builds both pages for rows rows (the output side in its constructor, the input side when
    // the frame is known).
    void buildPages(IMemAPI* memApi)
    {
        const int rows = m_side.inputSide ? (is48ChannelFrame(memApi) ? 48 : 32) : 27;
        auto* leftSite = this->template findChild<QFrame*>(QLatin1String(m_side.leftSite));
        auto* rightSite = this->template findChild<QFrame*>(QLatin1String(m_side.rightSite));
        preparePatchSite(leftSite);
        preparePatchSite(rightSite);
        CPatchRowHeader* header = m_side.inputSide
            ? static_cast<CPatchRowHeader*>(new inputPatchRowHeader(leftSite, rows, memApi))
            : new outputPatchRowHeader(leftSite, rows, memApi);
        QObject::connect(header, &NS_Utilities::CGridLayout::widgetCreated, this->m_common,
            &CPatchWindowCommon::onRowHeaderCreate);
        const QString columns = QStringLiteral("12");
        m_left = new CPatchEditor(leftSite, QStringLiteral("FEkPatchInInput/kPatchIn"), rows,
            NSInsertPatch::kColumns, m_side.left, QStringLiteral("2224"), columns, header);
        m_right = new CPatchEditor(rightSite, QLatin1String(m_side.rightAddress), rows,
            NSInsertPatch::kColumns, m_side.right, QStringLiteral("2224"), columns, nullptr);
        this->m_common->addPage(m_left, m_side.cursorLine);
        this->m_common->addPage(m_right, m_side.cursorLine);
        this->setFocusProxy(sendGrid());
        QObject::connect(sendGrid(), qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue),
            this, [this](CGrid* grid, int row, int port, int value) {
                confirmPatchInsertOutput(grid, row, port, value);
            });
        QObject::connect(returnGrid(), qOverload<CGrid*, int, int, int>(&CGrid::aboutToChangeValue),
            this, [this](CGrid* grid, int, int row, int value) {
                confirmPatchInsertInput(grid, row, value);
            });
        QScrollBar* leftBar = m_left->scrollView()->verticalScrollBar();
        QScrollBar* rightBar = m_right->scrollView()->verticalScrollBar();
        QObject::connect(leftBar, &QScrollBar::valueChanged, this,
            [this, rightBar](int y) { scroll(rightBar, y, false); });
        QObject::connect(rightBar, &QScrollBar::valueChanged, this,
            [this, leftBar](int y) { scroll(leftBar, y, true); });
    }

    // The other view follows to y with its signals blocked; the left page's headers then
    // follow by hand.
    void scroll(QScrollBar* other, int y, bool otherIsLeft)
    {
        if (other->value() == y)
            return;
        {
            const QSignalBlocker blocker(other);
            other->setValue(y);
        }
        if (otherIsLeft)
            m_left->scroll(m_left->scrollView()->horizontalScrollBar()->value(), y);
    }

    // The INSERT IN grid: one line per row over the row's insert return, field 0 the first
    // slot input.
    void appendReturnLines(IMemAPI* memApi)
    {
        CGrid* grid = returnGrid();
        grid->setOrientation(1);
        int row = 0;
        for (int i = 0; i < m_side.returnCount && row < grid->horCount(); ++i) {
            IMemAPI::TSymbolicAddress table[]
                = { { m_side.returns[i].address, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
            if (memApi->MAPI_resolveAddressTable(table) != S_OK || table[0].element == 0xFFFF)
                return;
            const int channels
                = m_side.returns[i].channels < 0 ? grid->horCount() : m_side.returns[i].channels;
            for (int ch = 0; ch < channels && row < grid->horCount(); ++ch, ++row)
                grid->appendAddress(short(table[0].element), short(table[0].parameter), short(ch),
                    NSInsertPatch::kFirstReturnSource, 0);
        }
    }

    void confirmPatchInsertInput(CGrid* grid, int row, int value)
    {
        using namespace NSInsertPatch;
        CPatchWindowCommon* common = this->m_common;
        if (!grid || !this->boundMemAPI())
            return;
        const int current = grid->getValue(row, false);
        const QString text = CPatchWindowCommon::patchQuestion(
            common->valueText(m_side.pointList, row + m_side.pointOffset),
            common->valueText(kInputSourceList, current),
            common->valueText(kInputSourceList, value));
        common->confirmPatchChange(grid, text, current > 0 && value != 0);
    }

    void confirmPatchInsertOutput(CGrid* grid, int row, int port, int value)
    {
        using namespace NSInsertPatch;
        CPatchWindowCommon* common = this->m_common;
        if (!grid || !this->boundMemAPI())
            return;
        const int shown = grid->getValue(port, true);
        const bool gridShows = shown >= 0 && shown < grid->horCount();
        const bool known = port >= 0 && port < kColumns;
        const int source = known ? common->portSource(port + kFirstSlotPort) : 0;
        // A new send into a rack input whose rack holds a mount type 1 or 2 module, while another
        // such rack input takes the same send.
        QString conflict;
        if (value != 0 && port >= kFirstRackColumn && port < kColumns
            && mountedRack((port - kFirstRackColumn) / 2)) {
            for (int k = 0; k < kRackInputs; ++k) {
                if (mountedRack(k / 2)
                    && common->modelValue(
                           NSPatchCommon::kPatchOutRackSrc, short(k % 2), short(k / 2))
                        == value) {
                    conflict = common->valueText(kInputSourceList, k + kFirstRackInputText);
                    break;
                }
            }
        }
        const QString chosen = value == 0
            ? CPatchWindowCommon::tr("NONE")
            : common->valueText(m_side.pointList, row + m_side.pointOffset);
        QString text = CPatchWindowCommon::patchQuestion(
            common->valueText(kPortList, port + kFirstSlotPort + 1),
            known ? common->valueText(kOutputSourceList, source) : QString(), chosen);
        if (!conflict.isEmpty()) {
            QString send = chosen;
            send.insert(4, QLatin1String("OUT "));
            text += CPatchWindowCommon::tr("\n\n%1 is already patched to %2").arg(conflict, send);
        }
        const bool replaces = gridShows ? value != 0 : source != 0;
        common->confirmPatchChange(grid, text, replaces || !conflict.isEmpty());
    }

    bool mountedRack(int rack) const
    {
        const int type = this->m_common->modelValue(NSInsertPatch::kRackMountType, 0, short(rack));
        return type == 1 || type == 2;
    }

    const TInsertPatchSide& m_side;
    CPatchEditor* m_left = nullptr;
    CPatchEditor* m_right = nullptr;
};
