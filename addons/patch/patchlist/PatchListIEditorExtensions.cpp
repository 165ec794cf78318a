// The patch list page: its rows, their binding and the CSV export and import.
#include "PatchListIEditorExtensions.h"

#include "CNameEditor.h"
#include "CPopup.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "NSPatchCommon.h"
#include "PatchCsvFiles.h"
#include "PatchRows.h"
#include "UserDialogs.h"
#include "export_confirm.h"
#include "patchLayout.h"

#include <QDir>

namespace {

// An output row's source value: the row's bus (from 0) + 56.
constexpr int kFirstBusSource = 56;
// The monitor rows (from 0) cannot feed a rack input (pop-up entries 65 to 80).
constexpr int kLastRackFedRow = 26;
constexpr int kFirstRackEntry = 65;
constexpr int kLastRackEntry = 80;
// The entries of the input channels 33 to 48, missing on the 32-channel frame.
constexpr int kFirstMissingInput = 33;
constexpr int kLastMissingInput = 48;

// The range test comes before rows.at(), so a row of -1 or one past the end gives null instead of
// an invalid access. findChild also gives null when the row holds no T of that name, so callers
// have to allow for null even inside the list.
template <class T> T* rowChild(const QList<QWidget*>& rows, int row, const char* name)
{
    return row >= 0 && row < rows.size() ? rows.at(row)->findChild<T*>(QLatin1String(name))
                                         : nullptr;
}

} // namespace

// No rows exist after construction; setMemAPI builds them, because their number depends on the
// console's frame size.
PatchListIEditorExtensions::PatchListIEditorExtensions(
    IGenericEditorPluginInterface* addOn, QWidget* parent)
    : TEditorWindow(addOn, parent)
{
    languageChange();
    // The size is 820 by 510 unless the form needs more: a minimum hint 900 wide would give 900 by
    // 510.
    resize(QSize(820, 510).expandedTo(minimumSizeHint()));
    connect(exportButton, &QPushButton::clicked, this, &PatchListIEditorExtensions::exportEvent);
    connect(importButton, &QPushButton::clicked, this, &PatchListIEditorExtensions::importEvent);
}

void PatchListIEditorExtensions::languageChange()
{
    setWindowTitle(tr("PatchList"));
}

CPopup* PatchListIEditorExtensions::inputPopup(int row) const
{
    return rowChild<CPopup>(m_inRows, row, "busPopup");
}

CNameEditor* PatchListIEditorExtensions::inputName(int row) const
{
    return rowChild<CNameEditor>(m_inRows, row, "nameEditor");
}

CPopup* PatchListIEditorExtensions::outputPopup(int row) const
{
    return rowChild<CPopup>(m_outRows, row, "busPopupOut");
}

CNameEditor* PatchListIEditorExtensions::outputName(int row) const
{
    return rowChild<CNameEditor>(m_outRows, row, "chNameOut");
}

// The search object has no object name, so it is found by type among the row's direct children.
// This relies on outWidgetCreated giving it the row itself as parent.
CSearchablePopup* PatchListIEditorExtensions::outputSearch(int row) const
{
    return row >= 0 && row < m_outRows.size()
        ? m_outRows.at(row)->findChild<CSearchablePopup*>(QString(), Qt::FindDirectChildrenOnly)
        : nullptr;
}

// Rows are appended as they are announced, so the list index is the row number from 0 that the
// accessors and the binding loops use.
void PatchListIEditorExtensions::inWidgetCreated(QWidget* row)
{
    if (row)
        m_inRows.append(row);
}

void PatchListIEditorExtensions::outWidgetCreated(QWidget* row)
{
    if (!row)
        return;
    m_outRows.append(row);
    // The row is the parent and so owns the search object: it goes away with the row, and
    // outputSearch finds it there.
    auto* search = new CSearchablePopup(row);
    search->setPopup(row->findChild<CPopup*>(QStringLiteral("busPopupOut")), true);
}

// The rows are built once, at the first interface that is not null; after that a filled m_inRows
// ends the call early. A null interface is stored but builds nothing, so the page can still be
// filled later.
LONG PatchListIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    if (memApi == m_api)
        return 0;
    m_api = memApi;
    if (!m_api || !m_inRows.isEmpty())
        return 0;
    // This has to be known before the layouts are made and before postInitialize runs, since both
    // choose rows and menu entries by it.
    m_is48 = is48ChannelFrame(m_api);
    if (!m_is48) {
        // The property by itself only stores the picture's name; the call after it applies the
        // name to the frame.
        inputFrame->setProperty(
            "paletteBackgroundPixmap", QStringLiteral("zt4r_pach_bak_input_list_32.png"));
        NSFormProperties::applyQt3Properties(inputFrame);
    }
    // One pass per list. The layout object lives only for its pass, so its signals are connected
    // before createGroup: a row announced earlier would be lost, and the loops below need both
    // lists filled.
    for (const int base : { patchLayout::kInputBase, patchLayout::kOutputBase }) {
        patchLayout layout(
            base == patchLayout::kInputBase ? inputFrame : outputFrame, base, m_is48, m_api);
        connect(&layout, &patchLayout::inPatchCreated, this,
            &PatchListIEditorExtensions::inWidgetCreated);
        connect(&layout, &patchLayout::outPatchCreated, this,
            &PatchListIEditorExtensions::outWidgetCreated);
        layout.createGroup(nullptr)->show();
    }
    // Index 0 is the first row of the list, so the names are bound from kFirstInputRow upwards in
    // the order in which the rows were created.
    for (int i = 0; i < m_inRows.size(); ++i) {
        bindRowName(inputName(i), kFirstInputRow + i, m_api);
        if (CPopup* popup = inputPopup(i))
            popup->setUserConfirmAction(
                new NSPatchCommon::InPatchIConfirmUserAction(m_api, this, popup));
    }
    for (int i = 0; i < m_outRows.size(); ++i)
        bindRowName(outputName(i), kFirstMixRow + i, m_api);
    // A change of the pair mode arrives in handle_VerticalChange, which rewrites the input labels.
    CSimpleNotifier::Create(*m_api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
        SLOT(handle_VerticalChange(int)));
    // Connecting comes after the rows have been made and given their addresses, so that they are
    // part of the window when it is bound.
    m_api->MAPI_connectWidgets(this, 0);
    postInitialize();
    return 0;
}

// Needs the rows and m_is48, which is why setMemAPI calls it last. It trims the pop-ups to the
// entries this console has and ties each output row's search to its bus.
void PatchListIEditorExtensions::postInitialize()
{
    if (!m_is48) {
        for (int i = 0; i < m_inRows.size(); ++i)
            inputPopup(i)->removeMenuRange(kFirstMissingInput, kLastMissingInput);
    }
    if (!m_api)
        return;
    for (int i = 0; i < m_outRows.size(); ++i) {
        CSearchablePopup* search = outputSearch(i);
        CPopup* popup = outputPopup(i);
        if (!search || !popup)
            continue;
        // Row 0 gets source 56 and row 29, the last of 30, gets 85, so the value fits in a uchar.
        search->setSourceValue(uchar(i + kFirstBusSource));
        NSPatchCommon::addBusPortSearches(search);
        // This affects the indexes 27 to 29, which are the rows numbered 28 to 30 in the list.
        if (i > kLastRackFedRow)
            popup->removeMenuRange(kFirstRackEntry, kLastRackEntry);
        // The question is given the search object and not the pop-up, unlike the one for the input
        // rows.
        popup->setUserConfirmAction(
            new NSPatchCommon::OutPatchIConfirmUserAction(m_api, this, search));
        // The search has its source value and port criteria by now; it gets the model next and
        // only then looks for the port that carries this bus.
        search->setMemAPI(m_api);
        search->selectMatching(i + kFirstBusSource);
    }
}

// Any mode other than 0 counts as paired labelling. Only the input rows are relabelled; the bus
// rows do not depend on the mode.
void PatchListIEditorExtensions::handle_VerticalChange(int mode)
{
    for (int i = 0; i < m_inRows.size(); ++i)
        refreshRowLabels(m_api, m_inRows.at(i), i, mode != 0);
}

QString PatchListIEditorExtensions::chooseFolder(
    const QString& caption, QString& remembered, const QString& other)
{
    // For example, the first import after an export to a folder starts in that export's folder,
    // because no import folder is remembered yet.
    const QString start = !remembered.isEmpty() ? remembered
        : !other.isEmpty()                      ? other
                                                : QDir::currentPath();
    const QString folder = NS_Utilities::userDialogs().existingDirectory(this, caption, start);
    // A cancelled dialog returns an empty string, which must not replace the remembered folder.
    // The parameter is a reference to the caller's member, so this assignment is what stores the
    // choice.
    if (!folder.isEmpty())
        remembered = folder;
    return folder;
}

// An empty text shows no message at all; failed only chooses between the warning and the
// information icon.
void PatchListIEditorExtensions::showReport(
    const QString& caption, const QString& text, bool failed)
{
    if (text.isEmpty())
        return;
    NS_Utilities::userDialogs().message(this,
        failed ? QMessageBox::Warning : QMessageBox::Information, caption, text, QMessageBox::Ok,
        QMessageBox::Ok, QMessageBox::Ok);
}

void PatchListIEditorExtensions::exportEvent()
{
    if (!m_api)
        return;
    // The export's own folder goes first and is the one updated; the import's folder serves only
    // as a fallback start. importEvent passes the two the other way round.
    const QString folder = chooseFolder(
        tr("Choose a folder where CSV files are saved."), m_lastExportFolder, m_lastImportFolder);
    if (folder.isEmpty())
        return;
    // The callback puts the overwrite question and returns the dialog's result, which is the
    // answer id of the button pressed. It uses this window as the dialog's parent.
    const NSPatchCsv::TTransferReport report
        = NSPatchCsv::exportFiles(*m_api, folder, [this](const QString& in, const QString& name) {
              export_confirm question(in, name, this);
              return NS_Utilities::userDialogs().execDialog(question);
          });
    showReport(tr("Export CSV Files"), NSPatchCsv::reportText(report, true, folder),
        !report.failed.isEmpty());
}

void PatchListIEditorExtensions::importEvent()
{
    if (!m_api)
        return;
    const QString folder = chooseFolder(
        tr("Choose a folder where CSV files are located."), m_lastImportFolder, m_lastExportFolder);
    if (folder.isEmpty())
        return;
    const NSPatchCsv::TTransferReport report = NSPatchCsv::importFiles(*m_api, folder);
    // Refused entries also turn the message into a warning, even when no file failed. The false
    // tells reportText that this was an import.
    showReport(tr("Import CSV Files"), NSPatchCsv::reportText(report, false, folder),
        !report.failed.isEmpty() || report.refused > 0);
}
