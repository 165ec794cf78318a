// The effect editor window: construction, the set-up of its first binding, the patch names,
// tap tempo and the freeze messages.
#include "Effect.h"

#include "CImageStrip.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "EffectValuePictures.h"
#include "RackPatchConfirmations.h"
#include "TNameObserver.h"
#include "WidgetUtilities.h"

#include <QElapsedTimer>

namespace {

// Both pop-ups of a kind share their settings.
const QColor kPatchText(165, 207, 211);
const QColor kPatchedBusText(255, 150, 0);
constexpr int kInputPatchTable = 16;
constexpr int kOutputPatchTable = 151;
// The console's own numbering of a source that names no channel is the rack output source
// value + this offset in the port parameters the output finders search.
constexpr int kRackOutputOffset = 105;
// A gap this long starts a new series of taps, so the slowest tempo that can be tapped is about
// 60000 / 3000 = 20 BPM.
constexpr int kTapResetMs = 3000;

class ElapsedTapClock final : public ITapClock {
public:
    qint64 restart() override
    {
        // The first tap has no predecessor to measure from: -1 tells tapTime to start a series.
        if (!m_timer.isValid()) {
            m_timer.start();
            return -1;
        }
        return m_timer.restart();
    }

private:
    QElapsedTimer m_timer;
};

// The channel names a patch value stands for: k is the channel index (input channels 0-55,
// mixes 56-71, matrices 72-79, stereo outputs 80-82), -1 for none.
struct PatchRange {
    int first;
    int last;
    int offset; // k = value + offset
};
// Value 1 gives 1 + 55 = 56, the first mix; 79 gives 0, the first input channel; 127 gives 56
// again. Values between the ranges, such as 28 to 78, give -1.
constexpr PatchRange kInputRanges[] = { { 1, 27, 55 }, { 79, 126, -79 }, { 127, 153, -71 } };
// Value 56 gives channel 55, 57 starts again at channel 0, and 105 gives 56, the first mix.
constexpr PatchRange kOutputRanges[] = { { 1, 56, -1 }, { 57, 104, -57 }, { 105, 131, -49 } };

template <size_t N> int channelIndex(const PatchRange (&ranges)[N], int value)
{
    for (const PatchRange& r : ranges) {
        if (value >= r.first && value <= r.last)
            return value + r.offset;
    }
    return -1;
}

struct NameBlock {
    int first;
    const char* parameter;
};
// Ordered from the highest start down, because showPatchName takes the first block that starts at
// or below k. With the block at 0 in front, every channel would be taken for an input channel.
constexpr NameBlock kNameBlocks[]
    = { { 80, "kNameStereoOutModule/kNameShort1" }, { 72, "kNameMatrixModule/kNameShort1" },
          { 56, "kNameMixModule/kNameShort1" }, { 0, "kNameInputChannel/kNameShort1" } };

// The output finders search the sources fed to these port blocks.
struct FinderBlock {
    quint32 element;
    qint32 indexCount;
    const char* pattern;
};
constexpr FinderBlock kFinderBlocks[] = { { 138, 56, "kPatchInInput/kPatchIn" },
    { 139, 48, "kPatchInInsertInput/kPatchIn" }, { 140, 16, "kPatchInInsertMix/kPatchIn" },
    { 141, 8, "kPatchInInsertMatrix/kPatchIn" }, { 142, 3, "kPatchInInsertStereo/kPatchIn" } };

// The numbers follow the value ranges above. For inputs, after the leading 1, 16 + 8 + 3 covers
// values 1 to 27, 48 covers 79 to 126 and the last three cover 127 to 153. The other model differs
// in having 32 in place of 48.
void setPatchOverrides(CPopup* popup, bool input, bool is48)
{
    if (input)
        popup->setGroupOverride(
            is48 ? QStringLiteral("1;16;8;3;48;16;8;3") : QStringLiteral("1;16;8;3;32;16;8;3"));
    else
        popup->setGroupOverride(
            is48 ? QStringLiteral("1;48;8;48;16;8;3") : QStringLiteral("1;32;8;32;16;8;3"));
}

void setLabelColour(CPopup* popup, const QColor& colour)
{
    QPalette palette = popup->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    popup->setPalette(palette);
    popup->setButtonTextColor(colour);
}

} // namespace

void EFFECT::setFittedText(QLabel* label, const QString& text)
{
    // The size asked for is capped at 11 and at the label's height, and the text must fit a width
    // 2 less than the label's.
    label->setFont(NS_Widgets::fittingFont(
        label->font().family(), std::min(label->height(), 11), text, label->width() - 2));
    label->setText(text);
}

// The base constructor has already run setupUi, so the form's controls exist when the member
// initialisers use them. What needs the memory API waits for postInitialize.
EFFECT::EFFECT(IGenericEditorPluginInterface* addOn)
    : TEditorWindow(addOn)
    , m_tapClock(std::make_unique<ElapsedTapClock>())
    , m_firstDial(dial_group_1)
    , m_leftFinder(new CSearchablePopup(this))
    , m_rightFinder(new CSearchablePopup(this))
{
    setWindowTitle(tr("Effect Editor"));
    pageStack->addWidget(WSPage1, 0);
    pageStack->addWidget(WSPage2, 1);
    pageStack->raiseWidget(0);

    showTextOf(dial_group_balance, parm_disp_balance);
    showTextOf(tempo_dial, parm_disp_tempo);
    connect(tap_tempo, &QAbstractButton::pressed, this, &EFFECT::tapTime);
    connect(this, &EFFECT::elapsedBPM, tempo_dial, &CValueControl::setValue);
    connect(playButton, &QAbstractButton::pressed, this, &EFFECT::FreezePlayPressEvent);
    connect(playButton, &QAbstractButton::released, this, &EFFECT::FreezePlayReleaseEvent);
    connect(recButton, &QAbstractButton::pressed, this, &EFFECT::FreezeRecEvent);
    connect(page_button, &QAbstractButton::toggled, this, &EFFECT::handle_pageChange);

    // Dials and displays are paired by the number in their object names; a number lacking either
    // one is skipped.
    for (int n = 1; n <= kGenericDials; ++n) {
        auto* dial = findChild<CDial*>(QStringLiteral("dial_group_%1").arg(n));
        auto* display = findChild<QLabel*>(QStringLiteral("parm_disp_%1").arg(n));
        if (dial && display)
            showTextOf(dial, display);
    }

    // The type list and the patch lists.
    effect_type->setButtonTextColor(Qt::white);
    effect_type->setReportRepeatedPick(true);
    for (CPopup* popup :
        { leftInputChMenu, rightInputChMenu, leftOutputChMenu, rightOutputChMenu }) {
        popup->setButtonTextColor(Qt::white);
        // The console model is not known before binding, so 48 channels are assumed here;
        // postInitialize sets the groups again from the model it finds.
        setPatchOverrides(popup, popup->tableId() == kInputPatchTable, true);
    }
    // Both finders search the same port blocks and differ in the output pop-up they serve.
    for (CSearchablePopup* finder : { m_rightFinder, m_leftFinder }) {
        finder->setPopup(finder == m_rightFinder ? rightOutputChMenu : leftOutputChMenu, true);
        for (const FinderBlock& block : kFinderBlocks) {
            finder->addSearchCriteria(block.element, 0, 1, block.indexCount,
                QString::fromLatin1(block.pattern), kRackOutputOffset, 0, 0);
        }
    }
    setFixedSize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(835, 467)));
}

EFFECT::~EFFECT() = default;

void EFFECT::showTextOf(CDial* dial, QLabel* label)
{
    // The label is the connection's context object, so the connection ends when the label is
    // destroyed.
    connect(dial, &CValueControl::textualValueChange, label, [label](const QString& text) {
        // Some values are pictures: their text is the picture's name.
        if (NSEffectValuePictures::isPictureName(text)) {
            // The picture is painted for the label's pixel ratio; a name that cannot be painted
            // falls back to the stored pixmap.
            const QImage painted = NSEffectValuePictures::picture(text, label->devicePixelRatioF());
            label->setText(QString());
            label->setPixmap(
                painted.isNull() ? NS_Utilities::loadPixmap(text) : QPixmap::fromImage(painted));
            return;
        }
        setFittedText(label, text);
    });
}

int EFFECT::unit() const
{
    // Before the first binding there is no holder, and callers get unit 0, which is a valid unit.
    if (!m_unitHolder)
        return 0;
    // A holder that was never given a unit shows unit 0.
    const int value = m_unitHolder->getValue();
    return value >= 0 && value < kUnits ? value : 0;
}

void EFFECT::setTapClock(std::unique_ptr<ITapClock> clock)
{
    // A null clock is ignored, because tapTime uses the clock without checking it.
    if (clock)
        m_tapClock = std::move(clock);
}

// The table is static, so all effect windows share it, and a unit and row asked for the first time
// start as shown. Use the returned reference at once: a later call with a new pair inserts into
// the hash, which may move its values.
bool& EFFECT::addOnPageShown(int unit, int row)
{
    static QHash<QPair<int, int>, bool> table;
    const auto key = qMakePair(unit, row);
    if (!table.contains(key))
        table.insert(key, true);
    return table[key];
}

IMemAPIxtnd* EFFECT::xtnd() const
{
    // Null both before binding and when the memory API does not offer the extended interface;
    // callers must check.
    return memAPI() ? dynamic_cast<IMemAPIxtnd*>(memAPI()->MAPI_xtnd(nullptr)) : nullptr;
}

void EFFECT::postInitialize()
{
    IMemAPIxtnd* extended = xtnd();
    // The set-up runs once: makeUnitHolder fills m_unitHolder, so a later binding to another
    // memory API goes straight to the rebinding below. Without the extended interface the set-up
    // is skipped, but the controls are still bound.
    if (extended && !m_unitHolder) {
        IMemAPI& api = *memAPI();
        makeUnitHolder();
        watchMountType(unit() + 4);
        library_button->setEnabled(!isLocked());
        // A locked window keeps its own unit, so it does not listen to the console's effect
        // selection.
        if (!isLocked()) {
            CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectEff"),
                -1, SLOT(handle_selEffChange(int)));
            CSimpleNotifier::Create(api, this, QStringLiteral("00kBackupKeySelect/kKeySelectGEQ"),
                -1, SIGNAL(closePatchConfirmDialog()));
        }
        connect(effect_type, &CPopup::rawSelectionChanged, this, &EFFECT::handle_popupTypeChange);
        CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkEffect/kEffectType"), -1, SLOT(handle_typeChange(int)));
        CSimpleNotifier::Create(api, this, QStringLiteral("FEkBackupEffect/kEffectRecTimer"), 0,
            SLOT(handle_FrzPrgBarChanged(int)));
        CSimpleNotifier::Create(api, this, QStringLiteral("FEkEffect/kEffectParam6"), -1,
            SLOT(handle_Amb7RoomSizeChanged(int)));
        TNameObserver::CreateAndConnect(
            effect_name_display, QStringLiteral("FEkEffect/kTitle1"), true, 4, false);
        setupNameEdit();

        using namespace NSPatchCommon;
        leftInputChMenu->setUserConfirmAction(
            new EffectInPatchConfirm(extended, leftInputChMenu, this));
        leftOutputChMenu->setUserConfirmAction(
            new EffectOutPatchConfirm(extended, m_leftFinder, this));
        rightInputChMenu->setUserConfirmAction(
            new EffectInPatchConfirm(extended, rightInputChMenu, this));
        rightOutputChMenu->setUserConfirmAction(
            new EffectOutPatchConfirm(extended, m_rightFinder, this));

        // The connections that follow report later selections, so the names for the current ones
        // are shown by direct calls first.
        handle_in1Change(leftInputChMenu->currentRawSelection());
        handle_in2Change(rightInputChMenu->currentRawSelection());
        handle_in3Change(leftOutputChMenu->currentRawSelection());
        handle_in4Change(rightOutputChMenu->currentRawSelection());
        connect(leftInputChMenu, &CPopup::rawSelectionChanged, this, &EFFECT::handle_in1Change);
        connect(rightInputChMenu, &CPopup::rawSelectionChanged, this, &EFFECT::handle_in2Change);
        connect(leftOutputChMenu, &CPopup::rawSelectionChanged, this, &EFFECT::handle_in3Change);
        connect(rightOutputChMenu, &CPopup::rawSelectionChanged, this, &EFFECT::handle_in4Change);
        m_leftFinder->setMemAPI(extended);
        m_rightFinder->setMemAPI(extended);
        const bool is48 = extended->MAPI_is48ChannelModel(nullptr);
        for (CPopup* popup : { leftInputChMenu, rightInputChMenu })
            setPatchOverrides(popup, true, is48);
        for (CPopup* popup : { leftOutputChMenu, rightOutputChMenu })
            setPatchOverrides(popup, false, is48);
    }
    // updateUnitChange schedules work when the count is 0. A count left over from an earlier
    // binding or from the set-up would make the call below add to it and schedule nothing.
    m_pending = 0;
    memAPI()->MAPI_connectWidgets(this, 0);
    connectSelectionProxy();
    updateUnitChange(-1);
}

void EFFECT::makeUnitHolder()
{
    auto* holder = new CValueRangeProxy(this);
    // The cast relies on Create handing back the holder it was given.
    m_unitHolder = static_cast<CValueRangeProxy*>(CSimpleNotifier::Create(
        *memAPI(), this, QStringLiteral("00kBackupKeySelect/kKeySelectEff"), -1, nullptr, holder));
    // A local value, units 0 to 3: the holder neither follows the selection nor writes it.
    m_unitHolder->setRange(0, kUnits);
    m_unitHolder->disableActiveMode();
    // Connected last, so that changes made while the holder is set up do not reach unitChanged;
    // postInitialize starts the rack watch and the rebinding itself.
    connect(m_unitHolder, &CSimpleNotifier::valueChanged, this, &EFFECT::unitChanged);
}

void EFFECT::unitChanged()
{
    // A question about the old unit's patches must not be answered for the new one.
    emit closePatchConfirmDialog();
    // The effect units sit behind an offset of 4 in the rack numbering: unit 2 is watched as rack
    // 6.
    watchMountType(unit() + 4);
    updateUnitChange(-1);
}

void EFFECT::watchMountType(int rack)
{
    if (!memAPI())
        return;
    // The notifier for the previous rack goes first, or a change in a rack no longer shown would
    // still close the question. Rack 6 gives the address "06kRackMount/kRackMountType".
    delete m_mountNotifier.data();
    m_mountNotifier = CSimpleNotifier::Create(*memAPI(), this,
        QString::asprintf("%02xkRackMount/kRackMountType", rack), 0,
        SIGNAL(closePatchConfirmDialog()));
}

void EFFECT::setupNameEdit()
{
    if (!memAPI())
        return;
    // This order fixes the indices the four change handlers use: 0 and 1 for the left and right
    // input, 2 and 3 for the left and right output.
    CNameEditor* const editors[] = { inputLName, inputRName, outputLName, outputRName };
    for (int i = 0; i < 4; ++i) {
        // Any earlier observer is deleted before its slot is filled again. The new one is told
        // which channel to follow in showPatchName.
        delete m_nameObservers[i];
        m_nameObservers[i] = TNameObserver::CreateAndConnect(editors[i], QString(), true, 2, false);
    }
}

void EFFECT::handle_in1Change(int value)
{
    showPatchName(leftInputChMenu, inputLName, m_nameObservers[0], value, true);
}

void EFFECT::handle_in2Change(int value)
{
    showPatchName(rightInputChMenu, inputRName, m_nameObservers[1], value, true);
}

// This handler and the next serve the outputs: false makes showPatchName look the value up in
// kOutputRanges.
void EFFECT::handle_in3Change(int value)
{
    showPatchName(leftOutputChMenu, outputLName, m_nameObservers[2], value, false);
}

void EFFECT::handle_in4Change(int value)
{
    showPatchName(rightOutputChMenu, outputRName, m_nameObservers[3], value, false);
}

void EFFECT::showPatchName(
    CPopup*, CNameEditor* editor, TNameObserver*& observer, int value, bool input)
{
    if (!memAPI())
        return;
    const int k = input ? channelIndex(kInputRanges, value) : channelIndex(kOutputRanges, value);
    // A value that stands for no channel has no name to edit, so the editor is hidden; the
    // observer keeps its last address until a channel is picked again.
    if (k < 0) {
        editor->hide();
        return;
    }
    editor->show();
    if (!observer)
        return;
    for (const NameBlock& block : kNameBlocks) {
        // Input value 130 gives k = 130 - 71 = 59, which falls in the block starting at 56:
        // channel 3, address "03kNameMixModule/kNameShort1".
        if (k >= block.first) {
            const int channel = k - block.first;
            observer->setNamedAddress(
                QString::asprintf("%02X", channel) + QLatin1String(block.parameter));
            // The observer is connected after it has its new address, with the same channel as
            // index.
            memAPI()->MAPI_connectProxy(observer, channel);
            return;
        }
    }
}

void EFFECT::handle_selEffChange(int sel)
{
    // Setting the holder leads to unitChanged through its valueChanged signal, which does the
    // rebinding.
    if (m_unitHolder && sel >= 0 && sel < kUnits)
        m_unitHolder->setValue(sel);
}

void EFFECT::handle_typeChange(int)
{
    updateUnitChange(-1);
}

void EFFECT::updateUnitChange(int)
{
    // Requests that come close together share one delayed call: of three in a row, the first
    // schedules performUnitChange and the others raise the count to 3. The count must return to 0
    // before another call can be scheduled.
    if (m_pending++ == 0)
        NSDelayedCall::after(kRebindDelayMs, this, &EFFECT::performUnitChange);
}

// ---- tap tempo

void EFFECT::tapTime()
{
    const qint64 elapsed = m_tapClock->restart();
    // The clock has already restarted, so this tap is the first of the new series. Rejecting 0
    // also keeps the mean in tapTempo above zero.
    if (elapsed <= 0 || elapsed >= kTapResetMs) {
        clearTapIntervals();
        return;
    }
    addTapInterval(float(elapsed));
    emit elapsedBPM(tapTempo());
}

void EFFECT::addTapInterval(float interval)
{
    // Once the limit is reached the oldest interval drops out, so the tempo follows the latest
    // taps.
    if (m_tapIntervals.size() >= m_tapIntervalLimit)
        m_tapIntervals.removeFirst();
    m_tapIntervals.append(interval);
}

void EFFECT::clearTapIntervals()
{
    m_tapIntervals.clear();
}

int EFFECT::tapTempo()
{
    if (m_tapIntervals.isEmpty())
        return 0;
    float sum = 0;
    for (float interval : m_tapIntervals)
        sum += interval;
    const float mean = sum / float(m_tapIntervals.size());
    // The mean is in milliseconds: intervals of 480 and 520 give 500, and 1000 / 500 * 60 = 120
    // BPM. Fractions are cut off, so a mean of 510 gives 117.
    return int(1000.0f / mean * 60.0f);
}

// ---- freeze

void EFFECT::handle_FrzPrgBarChanged(int value)
{
    // The recording's length depends on the sampling frequency: the bar's range follows the
    // parameter's maximum, so that it is full only at the end.
    int maximum = FrzprogressBar->maximum();
    if (memAPI()) {
        // The entry with the null name ends the table; the numbers read from the first entry below
        // are those the call resolves.
        IMemAPI::TSymbolicAddress table[]
            = { { "kBackupEffect/kEffectRecTimer", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        memAPI()->MAPI_resolveAddressTable(table);
        // Starts as a failure, so a maximum counts only if the call reports success; otherwise the
        // bar keeps the range it has.
        LONG err = E_FAIL;
        const int max = memAPI()->MAPI_getMaxValue(
            short(table[0].element), short(table[0].parameter), short(unit()), &err);
        if (err == S_OK && max > 0)
            maximum = max;
    }
    // QProgressBar ignores a value outside its range, so the range is widened when the value
    // exceeds the maximum: 120 against 100 gives 0 to 120.
    FrzprogressBar->setRange(0, std::max(maximum, value));
    FrzprogressBar->setValue(value);
}

void EFFECT::FreezeRecEvent()
{
    sendFreeze("FRZREC__", 1);
}

void EFFECT::FreezePlayPressEvent()
{
    sendFreeze("FRZPLAY_", 1);
}

void EFFECT::FreezePlayReleaseEvent()
{
    // Playing sends 1 on the press and 0 on the release, whereas recording sends a single 1 on its
    // press.
    sendFreeze("FRZPLAY_", 0);
}

void EFFECT::sendFreeze(const char* name, int argument)
{
    IMemAPIxtnd* extended = xtnd();
    // The name fills a field of exactly eight characters; one of another length would shift the
    // unit and argument after it, so nothing is sent.
    if (!extended || qstrlen(name) != 8)
        return;
    QByteArray message;
    message.append(char(0xF0)).append(char(0x43));
    // The channel takes the low four bits: channel 3 gives 0x13.
    message.append(char(0x10 + (extended->midiCommunicationChannel() & 0x0F))).append(char(0x3E));
    message.append(char(0x11)).append(char(0x00));
    message.append("ModFxTrg").append(name);
    // The bytes between 0xF0 and 0xF7 must stay below 0x80, as MIDI keeps higher values for status
    // bytes; hence the masks. The whole message is 6 + 8 + 8 + 3 = 25 bytes.
    message.append(char(unit() & 0x7F)).append(char(argument & 0x7F)).append(char(0xF7));
    // The size is passed along because the message contains a zero byte.
    extended->MAPI_writeMIDI(message.constData(), int(message.size()));
}

// ---- patch label colours

void EFFECT::setInLabelColor(int, CPopup* popup)
{
    if (!popup)
        return;
    const int s = popup->currentRawSelection();
    // These are the first and third of kInputRanges, the mixes, matrices and stereo outputs. Value
    // 10 or 130 gets the bus colour, 100 the plain patch colour and 154 or more white.
    const bool bus = (s >= 1 && s <= 27) || (s >= 127 && s <= 153);
    setLabelColour(popup, bus ? kPatchedBusText : s >= 154 ? QColor(Qt::white) : kPatchText);
}

void EFFECT::setOutLabelColor(int, CPopup* popup)
{
    // 105 is where the mixes begin in kOutputRanges; unlike the input side, higher values have no
    // colour of their own.
    if (popup)
        setLabelColour(popup, popup->currentRawSelection() >= 105 ? kPatchedBusText : kPatchText);
}
