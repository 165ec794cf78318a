// The one-list library window: setup by library, binding, commands, file buttons, scroll bars
// and the target selector with its enable rules.
#include "CLibTemplate.h"

#include "COnOffButton.h"
#include "CSimpleNotifier.h"
#include "LibraryWindowParts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace {

// Runs a library window with a console list and a file list that share one set of Store, Recall,
// Clear and Undo buttons. goSetupWindow fills both lists and installs the enable predicates that
// suit the library; connectModel binds the scroll bars and, for dynamics, GEQ and effect, the
// target selector. m_selection holds the chosen target: the recall predicates read it through
// targetSelection, and effectChanged and geqChanged write it. Commands go to the list that has
// keyboard focus. When a rack's mount type or the selected channel changes, updateWidgets decides
// again which targets are enabled.
constexpr short kBackupKeySelect = 305;
constexpr short kKeySelectSelCh = 16;
constexpr short kKeySelectEff = 36;
constexpr short kKeySelectGEQ = 37;
constexpr short kRackMount = 125;
constexpr short kRackMountType = 0;
constexpr int kFirstOutputChannel = 56;
constexpr int kRacks = 8;
// Effects 0 to 3 sit in racks 5 to 8.
constexpr int kFirstEffectRack = 4;
constexpr int kEffects = 4;

// These numbers are compared directly with the kRackMountType value read from the console, so they
// must not be renumbered.
enum MountType { kNothing = 0, kGeq31 = 1, kVari15 = 2, kEffectMounted = 3 };

CBaseListItem* libraryRow(CListWidgeItem* row)
{
    return dynamic_cast<CBaseListItem*>(row);
}

// A row that is not a CBaseListItem gives -1, which matches neither the 0 nor the 49 to 57 that
// the drop rules look for.
int indexBuffer(CListWidgeItem* row)
{
    CBaseListItem* r = libraryRow(row);
    return r ? r->attribute("lib_index_buffer").toInt() : -1;
}

} // namespace

// --- the enable rules ------------------------------------------------------------------------

struct RecallButtonEnablePred_DynamicsLibrary {
    // Not owned. The predicate is handed to a list that belongs to this same window.
    CLibTemplate* window;
    bool operator()(const QList<CListWidgeItem*>& rows) const
    {
        if (rows.size() != 1 || !libraryRow(rows.first()) || !window->memAPI())
            return false;
        const int type = libraryRow(rows.first())->attribute("lib_type").toInt();
        const int channel
            = window->memAPI()->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr);
        // Output channels accept types 2 to 5 whichever dynamics section is chosen. For channel
        // 10, type 3 can be recalled into selection 0 but not into selection 1.
        if (channel >= kFirstOutputChannel)
            return type >= 2 && type <= 5;
        if (window->targetSelection() == 0)
            return type >= 0 && type <= 3;
        return type == 2 || type == 4 || type == 5 || type == 6;
    }
};

struct RecallButtonEnablePred_GEQLibrary {
    CLibTemplate* window;
    bool operator()(const QList<CListWidgeItem*>& rows) const
    {
        if (rows.size() != 1 || !libraryRow(rows.first()) || !window->memAPI())
            return false;
        // The row with index 0 is not tied to a mount type, so an available rack is all it needs.
        if (indexBuffer(rows.first()) == 0)
            return window->isTargetAvailable();
        const int rack = window->targetSelection();
        // geqChanged sets the selection to -1 when no GEQ is chosen, and that must not reach the
        // rack lookup.
        if (rack < 0 || rack >= kRacks)
            return false;
        const int mount
            = window->memAPI()->MAPI_getValue(kRackMount, kRackMountType, short(rack), 0, nullptr);
        const int type = libraryRow(rows.first())->attribute("lib_type").toInt();
        // Type 0 fits only a rack mounted as kGeq31, and every other type only kVari15. A type 1
        // row is therefore refused while the rack holds kGeq31.
        return mount == (type == 0 ? kGeq31 : kVari15);
    }
};

struct RecallButtonEnablePred_EffectLibrary {
    CLibTemplate* window;
    bool operator()(const QList<CListWidgeItem*>& rows) const
    {
        if (!window->isTargetAvailable() || rows.size() != 1 || !libraryRow(rows.first()))
            return false;
        const int rack = window->targetSelection();
        const int entry = rows.first()->entryNumber();
        // Rack indexes count from 0, so 5 and 7 are the second and fourth effect racks. These two
        // entries cannot be recalled there but can be in racks 4 and 6.
        if ((rack == 5 || rack == 7) && (entry == 19 || entry == 42))
            return false;
        const int index = indexBuffer(rows.first());
        // Indexes 49 to 57 are refused, so 48 and 58 are the nearest that pass.
        // DropEnablePred_EffectLibrary blocks the same range, and the two must stay in step.
        return index < 49 || index > 57;
    }
};

struct StoreButtonEnablePred_GEQEffectLibrary {
    CLibTemplate* window;
    bool operator()(const QList<CListWidgeItem*>& rows) const
    {
        // Several rows may be stored at once, whereas the recall rules demand exactly one.
        return !rows.isEmpty() && window->isTargetAvailable();
    }
};

struct DropEnablePred_GEQLibrary {
    bool operator()(const QList<CListWidgeItem*>& rows) const
    {
        // One row with index 0 blocks the whole drop, even among other rows. An empty selection
        // passes, because none_of is true for an empty range.
        return std::none_of(rows.begin(), rows.end(),
            [](CListWidgeItem* r) { return libraryRow(r) && indexBuffer(r) == 0; });
    }
};

struct DropEnablePred_EffectLibrary {
    bool operator()(const QList<CListWidgeItem*>& rows) const
    {
        return std::none_of(rows.begin(), rows.end(), [](CListWidgeItem* r) {
            const int index = indexBuffer(r);
            return libraryRow(r) && index >= 49 && index <= 57;
        });
    }
};

// --- the window ------------------------------------------------------------------------------

CLibTemplate::CLibTemplate(IGenericEditorPluginInterface* addOn, QWidget* parent)
    : TEditorWindow(addOn, parent)
{
    // The ids 0 and 1 are what buildSelector passes to raiseWidget.
    widgetStackTargetSelector->addWidget(targetSelector_dynamics, 0);
    widgetStackTargetSelector->addWidget(targetSelector_geqEffect, 1);
    for (COnOffButton* b : { onoffDynamics1, onoffDynamics2 }) {
        b->setHasDisableImage(true);
    }
    for (int i = 0; i < kRacks; ++i) {
        rackButton(i)->setHasDisableImage(true);
        rackButton(i)->setBoolClipValue(i + 1);
    }
    onoffDynamics1->setBoolClipValue(1);
    onoffDynamics2->setBoolClipValue(2);
    // The command buttons are push buttons: they come back up after every click.
    for (COnOffButton* b : { onoffStore, onoffRecall, onoffClear, onoffUndo }) {
        b->setHasDisableImage(true);
        b->setToggleButton(false);
    }
    // Titles and column widths are set before the size hint is read, so the minimum below takes
    // them into account.
    languageChange();
    resize(std::max(843, minimumSizeHint().width()), std::max(567, minimumSizeHint().height()));

    connect(onoffUndo, &QPushButton::clicked, this, &CLibTemplate::MainUndoEvent);
    connect(onoffStore, &QPushButton::clicked, this, &CLibTemplate::MainStoreEvent);
    connect(onoffClear, &QPushButton::clicked, this, &CLibTemplate::MainClearEvent);
    connect(onoffRecall, &QPushButton::clicked, this, &CLibTemplate::MainRecallEvent);
    connect(onoffFileSaveAs, &QPushButton::clicked, this, &CLibTemplate::FileSaveAsEvent);
    connect(onoffFileSave, &QPushButton::clicked, this, &CLibTemplate::FileSaveEvent);
    connect(onoffFileClose, &QPushButton::clicked, this, &CLibTemplate::FileCloseEvent);
    connect(onoffFileOpen, &QPushButton::clicked, this, &CLibTemplate::FileOpenEvent);
    connect(onoffDynamics1, &QPushButton::toggled, this, &CLibTemplate::updateWidgets);
    connect(onoffDynamics2, &QPushButton::toggled, this, &CLibTemplate::updateWidgets);
    // The GEQ and effect rules depend on the chosen rack, so a rack toggle is reported to the
    // console list as if its selection had changed.
    for (int i = 0; i < kRacks; ++i)
        connect(
            rackButton(i), &QPushButton::toggled, cListInternal, &CListWidge::slotSelectionChanged);
}

// The lists are emptied in the body because members are destroyed only after it ends, so m_file
// still exists while the rows go.
CLibTemplate::~CLibTemplate()
{
    // The rows point at the document: they go first.
    cListFile->clear();
    cListInternal->clear();
}

void CLibTemplate::languageChange()
{
    setWindowTitle(tr("Scene"));
    for (COnOffButton* b : { onoffDynamics1, onoffDynamics2, onoffFileOpen, onoffFileClose,
             onoffFileSave, onoffFileSaveAs, onoffStore, onoffRecall, onoffClear, onoffUndo })
        b->setText(QString());
    for (int i = 0; i < kRacks; ++i) {
        rackButton(i)->setText(QString());
        rackButton(i)->setNamedAddress(QString());
    }
    for (CListWidge* list : { cListFile, cListInternal }) {
        list->setColTitles(QStringLiteral("No.;TITLE; R;"));
        list->setColSizes(QStringLiteral("35.3;119.6;20.6;800.6"));
    }
}

// The index counts from 0, and anything outside 0 to 7 gives null. The loops in this class stay
// within kRacks and use the result unchecked.
COnOffButton* CLibTemplate::rackButton(int i) const
{
    COnOffButton* const buttons[kRacks] = { onoffRackNo1, onoffRackNo2, onoffRackNo3, onoffRackNo4,
        onoffRackNo5, onoffRackNo6, onoffRackNo7, onoffRackNo8 };
    return i >= 0 && i < kRacks ? buttons[i] : nullptr;
}

void CLibTemplate::goSetupWindow(IMemAPI* api, int library, const QString& fileTitles,
    const QString& fileWidths, const QString& consoleTitles, const QString& consoleWidths,
    bool fixedWidth, bool)
{
    if (fixedWidth) {
        for (CListWidge* list : { cListFile, cListInternal })
            list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    for (CListWidge* list : { cListFile, cListInternal }) {
        // With the header disabled, the user cannot drag the columns away from the widths set
        // below.
        list->header()->setSectionsClickable(false);
        list->header()->setEnabled(false);
    }
    cListInternal->setColTitles(consoleTitles);
    cListInternal->setColSizes(consoleWidths);
    cListFile->setColTitles(fileTitles);
    cListFile->setColSizes(fileWidths);

    cListInternal->setConsoleList(1);
    m_filler.setList(cListInternal);
    m_filler.setMemAPI(api);
    m_filler.fill(library);
    // Both lists receive the same four buttons; the focus decides at click time which list a
    // command acts on.
    if (m_filler.list()) {
        cListInternal->setStore(onoffStore);
        cListInternal->setRecall(onoffRecall);
        cListInternal->setClear(onoffClear);
        cListInternal->setUndo(onoffUndo);
    }
    m_file.setFileList(cListFile);
    m_file.setMemAPI(api);
    m_file.setNameLabel(lblDisplay);
    m_file.fillFileList(library);
    if (m_file.fileList()) {
        cListFile->setStore(onoffStore);
        cListFile->setRecall(onoffRecall);
        cListFile->setClear(onoffClear);
        cListFile->setUndo(onoffUndo);
    }
    cListInternal->setPartnerList(cListFile);
    cListFile->setPartnerList(cListInternal);

    // Input EQ and output EQ have no target to choose, so they fall to the default and keep the
    // lists' own rules. The dynamics library restricts recall only.
    switch (library) {
    case NSLibrary::kDynamics:
        cListInternal->setRecallButtonEnablePred(RecallButtonEnablePred_DynamicsLibrary { this });
        break;
    case NSLibrary::kGeq:
        cListInternal->setRecallButtonEnablePred(RecallButtonEnablePred_GEQLibrary { this });
        cListInternal->setStoreButtonEnablePred(StoreButtonEnablePred_GEQEffectLibrary { this });
        cListFile->setStoreButtonEnablePred(StoreButtonEnablePred_GEQEffectLibrary { this });
        cListInternal->setDropEnablePred(DropEnablePred_GEQLibrary {});
        break;
    case NSLibrary::kEffect:
        cListInternal->setStoreButtonEnablePred(StoreButtonEnablePred_GEQEffectLibrary { this });
        cListFile->setStoreButtonEnablePred(StoreButtonEnablePred_GEQEffectLibrary { this });
        cListInternal->setRecallButtonEnablePred(RecallButtonEnablePred_EffectLibrary { this });
        cListInternal->setDropEnablePred(DropEnablePred_EffectLibrary {});
        break;
    default:
        break;
    }
    widgetStackTargetSelector->setVisible(library == NSLibrary::kDynamics
        || library == NSLibrary::kGeq || library == NSLibrary::kEffect);
}

// Does nothing without a memory API, which leaves the selector unbuilt and m_selection null. The
// slots named in SLOT() strings are looked up at run time, so renaming one breaks its connection
// without a compile error.
void CLibTemplate::connectModel()
{
    IMemAPI* api = memAPI();
    if (!api)
        return;
    api->MAPI_signalSlot(SIGNAL(synchronized()), this, SLOT(synchronized()), true);
    // The lists keep their own bars hidden; the outside bars stand in for them.
    const std::pair<CListWidge*, QScrollBar*> pairs[]
        = { { cListFile, sbFileListView }, { cListInternal, sbInternalDataListView } };
    for (const auto& [list, bar] : pairs) {
        QScrollBar* own = list->verticalScrollBar();
        // Values travel both ways without looping, because QScrollBar::setValue emits nothing when
        // the value stays the same. The range goes only from the list to the outside bar, since
        // the list's contents determine it.
        connect(bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        connect(own, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
        connect(own, &QScrollBar::rangeChanged, bar, &QScrollBar::setRange);
    }
    const int lib = library();
    const bool selector
        = lib == NSLibrary::kDynamics || lib == NSLibrary::kGeq || lib == NSLibrary::kEffect;
    if (selector)
        buildSelector();
    api->MAPI_connectWidgets(this, 0);
    widgetStackTargetSelector->setVisible(selector);
    // The connections report only later changes, so the starting state is worked out once by hand.
    // Step sizes are copied separately because QScrollBar has no signal for them.
    cListFile->slotSelectionChanged();
    updateWidgets();
    followScrollBars();
}

// The caller must have checked memAPI(), which is dereferenced here without a test.
void CLibTemplate::buildSelector()
{
    IMemAPI& api = *memAPI();
    const bool dynamics = library() == NSLibrary::kDynamics;
    widgetStackTargetSelector->raiseWidget(dynamics ? 0 : 1);
    auto* proxy = new CValueRangeProxy(this);
    // The cast back to CValueRangeProxy holds only as long as Create returns the proxy it was
    // given.
    m_selection = static_cast<CValueRangeProxy*>(CSimpleNotifier::Create(api, this,
        QStringLiteral("00kBackupKeySelect/kKeySelectEff"), -1, SLOT(rackNoChanged(int)), proxy));
    m_selection->disableActiveMode();
    if (dynamics) {
        for (COnOffButton* b : { onoffDynamics1, onoffDynamics2 }) {
            b->setSelectionObject(m_selection);
            // The binding is two-way: a button writes its value to m_selection, and a changed
            // selection comes back to both buttons, so they follow one value.
            connect(b, &COnOffButton::valueChanged, m_selection, &CSimpleNotifier::setValue);
            connect(m_selection, &CSimpleNotifier::valueChanged, b, &COnOffButton::setNonBoolValue);
        }
        onoffDynamics1->setOn(true);
        // Moving between input and output channels changes whether the second dynamics section can
        // be used, so the enable state follows the selected channel.
        CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectSelCh"), -1,
            SLOT(updateWidgets()));
        return;
    }
    for (int i = 0; i < kRacks; ++i) {
        rackButton(i)->setSelectionObject(m_selection);
        connect(
            rackButton(i), &COnOffButton::valueChanged, m_selection, &CSimpleNotifier::setValue);
        connect(m_selection, &CSimpleNotifier::valueChanged, rackButton(i),
            &COnOffButton::setNonBoolValue);
        // The rack becomes a two-digit hexadecimal prefix, so index 3 gives
        // 03kRackMount/kRackMountType. A change of mount type in any rack then refreshes the
        // buttons.
        CSimpleNotifier::Create(api, this,
            QStringLiteral("%1kRackMount/kRackMountType").arg(i, 2, 16, QLatin1Char('0')), -1,
            SLOT(updateWidgets()));
    }
    // The chosen rack follows the console's own selection, kept as a GEQ number or an effect
    // number; geqChanged and effectChanged convert it to a rack index.
    if (library() == NSLibrary::kGeq)
        CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectGEQ"), -1,
            SLOT(geqChanged(int)));
    else
        CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEff"), -1,
            SLOT(effectChanged(int)));
}

// Without a memory API this returns 0, which is kNothing, so updateWidgets disables every rack
// button.
int CLibTemplate::mountType(int rack) const
{
    return memAPI() ? memAPI()->MAPI_getValue(kRackMount, kRackMountType, short(rack), 0, nullptr)
                    : 0;
}

// Without a memory API this returns 0, which updateWidgets takes for an input channel.
int CLibTemplate::keySelect(short parameter) const
{
    return memAPI() ? memAPI()->MAPI_getValue(kBackupKeySelect, parameter, 0, 0, nullptr) : 0;
}

int CLibTemplate::targetSelection()
{
    // Until buildSelector has run there is no selection object, and callers get kUnsetValue.
    return m_selection ? m_selection->getValue() : CSimpleNotifier::kUnsetValue;
}

bool CLibTemplate::isTargetAvailable()
{
    switch (library()) {
    case NSLibrary::kDynamics:
        return onoffDynamics1->isEnabled() || onoffDynamics2->isEnabled();
    case NSLibrary::kGeq:
    case NSLibrary::kEffect:
        for (int i = 0; i < kRacks; ++i) {
            // Being switched on is not enough: a rack that stays selected after its unit was
            // removed is disabled by updateWidgets and no longer counts as a target.
            if (rackButton(i)->isEnabled() && rackButton(i)->isOn())
                return true;
        }
        return false;
    default:
        return false;
    }
}

int CLibTemplate::dynamicsId() const
{
    // Gives 1 whenever the first button is off, without looking at the second.
    return onoffDynamics1->isOn() ? 0 : 1;
}

void CLibTemplate::setDynamicsId(int id)
{
    if (id == 0)
        onoffDynamics1->setOn(true);
    else if (id == 1)
        onoffDynamics2->setOn(true);
}

// Passes a rack choice on to the console's key selection, the reverse of effectChanged and
// geqChanged. The formulas must stay inverse, or the two directions would keep moving each other's
// value.
void CLibTemplate::rackNoChanged(int rack)
{
    IMemAPI* api = memAPI();
    if (!api || rack < 0 || rack >= kRacks)
        return;
    const int type = mountType(rack);
    const unsigned marks = api->MAPI_allChangeMarks(nullptr);
    if (library() == NSLibrary::kEffect) {
        // Rack index 6 selects effect 2. An index below 4 would give a negative effect number, so
        // nothing is written for it.
        if (type == kEffectMounted && rack - kFirstEffectRack >= 0)
            api->MAPI_setValue(
                kBackupKeySelect, kKeySelectEff, 0, rack - kFirstEffectRack, marks, 1);
    } else if (library() == NSLibrary::kGeq) {
        // GEQ numbers start at 1 and each rack owns two of them. Rack index 2 gets number 5, and
        // geqChanged turns 5 back into (5 - 1) / 2 = 2.
        if (type == kGeq31) {
            api->MAPI_setValue(kBackupKeySelect, kKeySelectGEQ, 0, 2 * rack + 1, marks, 1);
        } else if (type == kVari15) {
            const int g = keySelect(kKeySelectGEQ);
            // A kVari15 rack can have either of its two numbers selected. For rack index 2 both 5
            // and 6 give 3 here, which equals rack + 1, so the choice is kept. Without this test,
            // selecting 6 would jump back to 5.
            if ((g + 1) / 2 != rack + 1)
                api->MAPI_setValue(kBackupKeySelect, kKeySelectGEQ, 0, 2 * rack + 1, marks, 1);
        }
    }
}

void CLibTemplate::effectChanged(int effect)
{
    // Effects 0 to 3 only: a larger number names no effect rack.
    if (!m_selection || effect < 0 || effect >= kEffects)
        return;
    m_selection->setValue(effect + kFirstEffectRack);
}

void CLibTemplate::geqChanged(int geq)
{
    if (!m_selection)
        return;
    // Numbers 5 and 6 both lead to rack index 2. Zero needs its own case, because (0 - 1) / 2
    // rounds to 0 in C++ and would pick the first rack.
    m_selection->setValue(geq == 0 ? -1 : (geq - 1) / 2);
}

void CLibTemplate::updateWidgets()
{
    switch (library()) {
    case NSLibrary::kEffect:
        for (int i = 0; i < kRacks; ++i)
            rackButton(i)->setEnabled(mountType(i) == kEffectMounted);
        break;
    case NSLibrary::kGeq:
        for (int i = 0; i < kRacks; ++i) {
            const int t = mountType(i);
            rackButton(i)->setEnabled(t == kGeq31 || t == kVari15);
        }
        break;
    case NSLibrary::kDynamics: {
        const bool output = keySelect(kKeySelectSelCh) >= kFirstOutputChannel;
        // Output channels offer only the first dynamics section, so a selection of 1 is moved to 0
        // before the second button is disabled. Otherwise the target would stay on a section that
        // cannot be chosen.
        if (output && targetSelection() == 1 && m_selection)
            m_selection->setValue(0);
        onoffDynamics2->setEnabled(!output);
        // The dynamics recall rule reads the channel and the target, so the focused list has to
        // evaluate its buttons again.
        if (consoleHasFocus())
            cListInternal->slotSelectionChanged();
        else if (fileHasFocus())
            cListFile->slotSelectionChanged();
        // The rows are painted on the viewport, so the repaint is requested there and not on the
        // list itself.
        cListInternal->viewport()->update();
        cListFile->viewport()->update();
        break;
    }
    default:
        break;
    }
}

// Commands are routed by this test and fileHasFocus at the moment of the click, so the command
// buttons must not take the focus away from the list.
bool CLibTemplate::consoleHasFocus() const
{
    return m_filler.list() && m_filler.list()->hasFocus();
}

bool CLibTemplate::fileHasFocus() const
{
    return m_file.fileList() && m_file.fileList()->hasFocus();
}

void CLibTemplate::MainStoreEvent()
{
    if (library() == NSLibrary::kDynamics) {
        // The target has to be handed over before Store() runs. Only the dynamics library passes
        // it this way.
        cListInternal->setStoreRecallArgument(targetSelection());
        cListFile->setStoreRecallArgument(targetSelection());
    }
    if (consoleHasFocus()) {
        cListInternal->Store();
    } else if (fileHasFocus()) {
        cListFile->Store();
        m_file.setDirty();
    }
}

void CLibTemplate::MainRecallEvent()
{
    if (library() == NSLibrary::kDynamics)
        cListInternal->setStoreRecallArgument(targetSelection());
    if (consoleHasFocus()) {
        cListInternal->Recall();
    } else if (fileHasFocus()) {
        cListFile->Recall();
        m_file.setDirty();
    }
}

void CLibTemplate::MainClearEvent()
{
    if (consoleHasFocus()) {
        cListInternal->Clear();
    } else if (fileHasFocus()) {
        cListFile->Clear();
        m_file.setDirty();
        // The document flag follows whether a valid entry is left, so clearing the last one passes
        // false.
        m_file.DSL_setDocumentDirty(m_file.hasValidEntry());
    }
}

void CLibTemplate::MainUndoEvent()
{
    // Undo falls back to the console list when neither list has the focus, unlike Store, Recall
    // and Clear, which then do nothing.
    if (fileHasFocus() && !consoleHasFocus()) {
        cListFile->Undo(true);
        m_file.setDirty();
    } else {
        cListInternal->Undo(true);
    }
    m_file.DSL_setDocumentDirty(m_file.hasValidEntry());
}

void CLibTemplate::MainProtectEvent()
{
    if (consoleHasFocus()) {
        cListInternal->Protect();
    } else if (fileHasFocus()) {
        cListFile->Protect();
        m_file.setDirty();
    }
}

void CLibTemplate::FileOpenEvent()
{
    // The constructor makes only the command buttons spring back by themselves. The file buttons
    // are toggled here and in the next three handlers once the operation has returned.
    m_file.open();
    onoffFileOpen->toggle();
}

void CLibTemplate::FileCloseEvent()
{
    m_file.close(true);
    onoffFileClose->toggle();
}

void CLibTemplate::FileSaveEvent()
{
    m_file.save();
    onoffFileSave->toggle();
}

void CLibTemplate::FileSaveAsEvent()
{
    m_file.saveAs();
    onoffFileSaveAs->toggle();
}

void CLibTemplate::synchronized()
{
    // After a synchronization the values behind the enable rules may differ although the selection
    // is the same, so the rules are run again.
    cListInternal->slotSelectionChanged();
}

void CLibTemplate::followScrollBars()
{
    const std::pair<CListWidge*, QScrollBar*> pairs[]
        = { { cListFile, sbFileListView }, { cListInternal, sbInternalDataListView } };
    for (const auto& [list, bar] : pairs)
        NSLibraryWindow::copyScrollSteps(*list->verticalScrollBar(), *bar);
}

void CLibTemplate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new height changes how many rows fit on a page, and with it the page step the outside bar
    // has to copy.
    followScrollBars();
}

void CLibTemplate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrollBars();
}

void CLibTemplate::closeEvent(QCloseEvent* event)
{
    event->accept();
}

bool CLibTemplate::event(QEvent* event)
{
    // A ready-for-close request is answered through readyForClose and ends here; other events
    // continue to the base class.
    if (NSLibraryWindow::handleReadyForClose(
            *this, event, [this](bool clearList) { return readyForClose(clearList); }))
        return true;
    return TEditorWindow::event(event);
}
