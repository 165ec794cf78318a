// The patch questions: when to ask, what to ask and the question box.
#include "NSPatchCommon.h"

#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace NSPatchCommon {

// Registers one search criterion per port block, and the model keeps the feeding source shifted by
// 55 in these parameters. The four blocks hold 16 + 48 + 16 + 2 = 82 ports, the same count as
// kLastPort, so a new kind of port has to be added here and in portAddress.
void addBusPortSearches(CSearchablePopup* search)
{
    static const struct {
        quint32 element;
        qint32 parameters;
        qint32 indexes;
        // Patterns with %1 belong to the blocks with more than one parameter; the single-parameter
        // blocks name their parameter outright.
        const char* pattern;
    } blocks[] = {
        { kPatchOutOmniOutSrc, 1, 16, "kPatchOutOmniOutSrc/kOmniOut" },
        { kPatchOutSlotOutSrc, 16, 3, "kPatchOutSlotOutSrc/kSlotOut%1" },
        { kPatchOutRackSrc, 2, 8, "kPatchOutRackSrc/kRackIn%1" },
        { kPatchOutD2trSrc, 1, 2, "kPatchOutD2trSrc/kD2trOut" },
    };
    // Added to a stored value it gives the source number: a port holding 56 is fed by source 1.
    constexpr qint32 kValueOffset = -55;
    for (const auto& block : blocks)
        search->addSearchCriteria(block.element, 0, block.parameters, block.indexes,
            QLatin1String(block.pattern), kValueOffset);
}

// The order is fixed by the source numbers: 83, 84 and 85 pick indexes 0, 1 and 2. The
// output-patch question here never reads the last two names.
const QStringList monitorSourceNames { QStringLiteral("MONITOR L"), QStringLiteral("MONITOR R"),
    QStringLiteral("MONITOR C"), QStringLiteral("OSC"), QStringLiteral("TALKBACK") };

namespace {

// Value-text tables of the model.
enum TTextTable : int {
    kInputSourceTexts = 15,
    kOutputSourceTexts = 16,
    kChannelNameTexts = 23,
    kOutputPortTexts = 152,
};

// Preferences: ask for every patch change; ask when a change undoes an existing patch.
constexpr int kPrefConfirmEveryPatch = 5;
constexpr int kPrefConfirmReplacedPatch = 13;

// Output ports: 1-16 OMNI, 17-64 slot outputs, 65-80 rack inputs, 81-82 2-track outputs.
constexpr int kFirstSlotPort = 17;
// Each limit follows from the block before it: 17 + 3 * 16 = 65, then 65 + 8 * 2 = 81, and two
// more ports end at 82.
constexpr int kFirstRackPort = 65;
constexpr int kFirstD2trPort = 81;
constexpr int kLastPort = 82;
// The input-source numbering names the same slot outputs and rack inputs from 57 and 105.
constexpr int kInputSourceToPort = 40;
// Less kInputSourceToPort, 57 becomes port 17 and 120 becomes port 80, so this range covers
// exactly the slot outputs and rack inputs.
constexpr int kFirstSlotInputSource = 57;
constexpr int kLastRackInputSource = 120;
// Sources from 83 on in an output-patch pop-up are the monitor outputs.
constexpr int kFirstMonitorSource = 83;
constexpr int kLastMonitorSource = 85;

// The input patch of a channel, resolved once by name.
IMemAPI::TSymbolicAddress inPatchAddress[]
    = { { "kPatchInInput/kPatchIn", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };

// A count and not a flag: the box runs its own event loop, from which a second question may open,
// and closing that one must not report the first as closed.
int openQuestions = 0;

// Translates under the context QObject for the free functions of this file, which have no tr of
// their own.
QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// Where the model keeps the source of one output port; parameter and channel count from 0.
struct PortAddress {
    short element;
    short parameter;
    short channel;
};

// Expects a port from 1 to 82 and does not check it; portSource does so first. Slot ports run
// through 16 parameters before the channel moves on: port 34 is 17 past the first slot port,
// giving parameter 1, channel 1. Rack ports take two parameters per channel: port 68 is 3 past the
// first, also giving parameter 1, channel 1.
PortAddress portAddress(int port)
{
    if (port < kFirstSlotPort)
        return { kPatchOutOmniOutSrc, 0, short(port - 1) };
    if (port < kFirstRackPort)
        return { kPatchOutSlotOutSrc, short((port - kFirstSlotPort) % 16),
            short((port - kFirstSlotPort) / 16) };
    if (port < kFirstD2trPort)
        return { kPatchOutRackSrc, short((port - kFirstRackPort) % 2),
            short((port - kFirstRackPort) / 2) };
    return { kPatchOutD2trSrc, 0, short(port - kFirstD2trPort) };
}

} // namespace

int execConfirmDialog(QWidget* parent, QObject* closer, const QString& text)
{
    // On the heap: a parent deleted while the box is open (its window closed) takes the box
    // with it, which must not be an object of this frame; the answer is then No.
    const QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, tr("Confirmation"),
        text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter and Escape both keep the patch as it is; only a deliberate Yes changes it.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    // The signal is looked up by name because closer may be any QObject. One without the signal is
    // accepted too, and its question simply cannot be withdrawn.
    if (closer && closer->metaObject()->indexOfSignal("closePatchConfirmDialog()") >= 0)
        QObject::connect(closer, SIGNAL(closePatchConfirmDialog()), box, SLOT(reject()));
    ++openQuestions;
    // Events go on being handled while this waits, so pop-ups, windows and the parent may change
    // or vanish before it returns.
    const int result = NS_Utilities::execModal(box);
    --openQuestions;
    // The pointer is null once the parent has deleted the box, so neither the result nor the
    // delete below applies any more.
    if (!box)
        return QMessageBox::No;
    // Without this the answered box would stay a hidden child of its parent until the parent goes.
    delete box.data();
    return result;
}

// The one widget both carries the box and, if it has the signal, withdraws it.
int execConfirmDialogOnParent(QWidget* parent, const QString& text)
{
    return execConfirmDialog(parent, parent, text);
}

bool confirmDialogOpen()
{
    return openQuestions > 0;
}

// The model is not owned and may be null. The Qt parent has three roles: it owns this object,
// carries the box if it is a widget, and may withdraw the question.
PatchConfirmation::PatchConfirmation(IMemAPI* memApi, QObject* parent)
    : QObject(parent)
    , m_memApi(memApi)
{
}

// S_OK lets the change go on, E_FAIL stops it. Without a model or its preferences the change
// passes unasked, and that early return is also what lets question, text and portSource use
// m_memApi without a test.
LONG PatchConfirmation::confirm(int, int current, int chosen)
{
    IPrefsQuery* prefs = m_memApi ? m_memApi->MAPI_prefs() : nullptr;
    if (!prefs)
        return S_OK;
    const bool everyChange = prefs->value(kPrefConfirmEveryPatch).toBool();
    const bool replacedPatch = prefs->value(kPrefConfirmReplacedPatch).toBool();
    if (!everyChange && !replacedPatch)
        return S_OK;
    // Built before it is known whether to ask, because replacesPatch comes out of the same model
    // lookups as the text.
    const Question asked = question(current, chosen);
    if (!everyChange && !asked.replacesPatch)
        return S_OK;
    // Must be read before the box opens, to have something to compare with afterwards. If the
    // parent is deleted meanwhile, this object goes with it; the answer is then No, and that path
    // returns without touching a member.
    const int about = subject();
    // The parent may withdraw the question (the answer is then No), a widget parent also
    // carries the box.
    if (execConfirmDialog(dialogParent(), dialogCloser(), asked.text) != QMessageBox::Yes)
        return E_FAIL;
    // A pop-up deleted in the meantime gives -1 here, which differs from the earlier subject and
    // so refuses the change.
    return subject() == about ? S_OK : E_FAIL;
}

QWidget* PatchConfirmation::dialogParent() const
{
    // Null for a parent that is no widget; the box then opens without a parent.
    return qobject_cast<QWidget*>(parent());
}

QObject* PatchConfirmation::dialogCloser() const
{
    return parent();
}

QString PatchConfirmation::text(int table, int value, int argument) const
{
    QString result;
    // A failed conversion leaves an empty text, so nothing half-written reaches the question.
    if (m_memApi->MAPI_valueToText(short(argument), table, &result, nullptr, value, 0, 0, 0)
        != S_OK)
        result.clear();
    return result;
}

int PatchConfirmation::portSource(int port) const
{
    // Covers "no port" as well: a chosen value of 0 returns 0, which the questions read as
    // "nothing patched there".
    if (port < 1 || port > kLastPort)
        return 0;
    const PortAddress a = portAddress(port);
    return m_memApi->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
}

SearchedSourceConfirmation::SearchedSourceConfirmation(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : PatchConfirmation(memApi, parent)
    , m_search(search)
{
}

int SearchedSourceConfirmation::subject() const
{
    // The pop-up is held by a QPointer, so its deletion shows up as -1 and not as a stale pointer.
    return m_search ? m_search->sourceValue() : -1;
}

PatchConfirmation::Question SearchedSourceConfirmation::portQuestion(const char* withOther,
    const char* without, const QString& sourceText, const QString& currentText,
    const QString& chosenText, int current, int chosen, int other) const
{
    Question q;
    // Taking a source off its port counts as well: current 5 with chosen 0 is asked about under
    // preference 13 alone, while current 0 with a free port is not.
    q.replacesPatch = current > 0 || other > 0;
    if (chosen > 0 && other > 0) {
        // One arg call with all the texts fills the markers in a single pass, so a channel name
        // that contains "%1" is not expanded again. The number and order of the texts must match
        // the markers of both patterns.
        q.text = tr(withOther).arg(sourceText, currentText, chosenText,
            text(kOutputSourceTexts, other), chosenText, sourceText);
    } else {
        q.text = tr(without).arg(sourceText, currentText, chosenText, sourceText);
    }
    return q;
}

OutPatchIConfirmUserAction::OutPatchIConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : SearchedSourceConfirmation(memApi, parent, search)
{
}

PatchConfirmation::Question OutPatchIConfirmUserAction::question(int current, int chosen)
{
    const int s = source();
    QString sourceText;
    // Source 84 takes index 1, MONITOR R. Beyond 85 the name stays empty, but the question is
    // still asked.
    if (s < kFirstMonitorSource)
        sourceText = text(kChannelNameTexts, s);
    else if (s <= kLastMonitorSource)
        sourceText = monitorSourceNames.at(s - kFirstMonitorSource);
    // The pop-up already counts in output ports, so chosen goes to portSource unchanged.
    return portQuestion("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to %5.\n\nYes "
                        "to cancel the current %6 output patches.",
        "Change patch?\n[%1] : %2 -> %3\n\nYes to cancel the current %4 output patches.",
        sourceText, text(kOutputPortTexts, current), text(kOutputPortTexts, chosen), current,
        chosen, portSource(chosen));
}

DirectOutIConfirmUserAction::DirectOutIConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : SearchedSourceConfirmation(memApi, parent, search)
{
}

PatchConfirmation::Question DirectOutIConfirmUserAction::question(int current, int chosen)
{
    // A direct out reaches OMNI and slot outputs only.
    const int other = chosen < kFirstRackPort ? portSource(chosen) : 0;
    return portQuestion("Change patch?\n[DIR %1] : %2 -> %3\n\n%4 is already patched to "
                        "%5.\n\nYes to cancel the current DIR %6 patches.",
        "Change patch?\n[DIR %1] : %2 -> %3\n\nYes to cancel the current DIR %4 patches.",
        text(kChannelNameTexts, source()), text(kOutputPortTexts, current),
        text(kOutputPortTexts, chosen), current, chosen, other);
}

InsertOutIConfirmUserAction::InsertOutIConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : SearchedSourceConfirmation(memApi, parent, search)
{
}

PatchConfirmation::Question InsertOutIConfirmUserAction::question(int current, int chosen)
{
    const bool port = chosen >= kFirstSlotInputSource && chosen <= kLastRackInputSource;
    // Source 105 becomes port 65, the first rack input. Any choice outside 57 to 120 has no port
    // to look up and gets the short question.
    const int other = port ? portSource(chosen - kInputSourceToPort) : 0;
    return portQuestion("Change patch?\n[INS %1] : %2 -> %3\n\n%4 is already patched to "
                        "%5.\n\nYes to cancel the current INS %6 patches.",
        "Change patch?\n[INS %1] : %2 -> %3\n\nYes to cancel the current INS %4 patches.",
        text(kChannelNameTexts, source()), text(kInputSourceTexts, current),
        text(kInputSourceTexts, chosen), current, chosen, other);
}

InsertInIConfirmUserAction::InsertInIConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : SearchedSourceConfirmation(memApi, parent, search)
{
}

PatchConfirmation::Question InsertInIConfirmUserAction::question(int current, int chosen)
{
    Question q;
    // Unlike portQuestion, clearing the insert input does not count here: both the old and the new
    // source must be set.
    q.replacesPatch = current > 0 && chosen > 0;
    q.text = tr("Change patch?\n[INS %1] : %2 -> %3")
                 .arg(text(kChannelNameTexts, source()), text(kInputSourceTexts, current),
                     text(kInputSourceTexts, chosen));
    return q;
}

InPatchIConfirmUserAction::InPatchIConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CPopup* popup)
    : PatchConfirmation(memApi, parent)
    , m_popup(popup)
{
    // The table is shared by all objects of this class; 0xFFFF marks it as unresolved, so the
    // lookup by name is not repeated once it has succeeded.
    if (memApi && inPatchAddress[0].element == 0xFFFF)
        memApi->MAPI_resolveAddressTable(inPatchAddress);
}

int InPatchIConfirmUserAction::subject() const
{
    // Packs element and channel into one number, so a change of either is noticed: element 3,
    // channel 5 gives 3077. Channels must stay below 1024 to keep the pairs apart.
    return m_popup ? m_popup->element * 1024 + m_popup->channel : -1;
}

PatchConfirmation::Question InPatchIConfirmUserAction::question(int current, int chosen)
{
    const short channel = m_popup ? m_popup->channel : short(-1);
    // Whether a patch would be replaced is read from the model, not taken from current, which only
    // supplies the text.
    const int patched = m_memApi->MAPI_getValue(
        short(inPatchAddress[0].element), short(inPatchAddress[0].parameter), channel, 0, nullptr);
    Question q;
    q.replacesPatch = chosen != 0 && patched != 0;
    q.text = tr("Change patch?\n[%1] : %2 -> %3")
                 .arg(text(kChannelNameTexts, channel), text(kInputSourceTexts, current),
                     text(kInputSourceTexts, chosen));
    return q;
}

} // namespace NSPatchCommon
