// The Vari15 GEQ editor: its notifiers, the coalesced rebinding and section refreshes, the
// bands left and the disabled band look, the flat questions and the patched channels' names.
#include "Vari15GEQ.h"

#include "CFader.h"
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "GEQShared.h"
#include "RackPatchConfirmations.h"
#include "StateDisplayWidget.h"
#include "TNameObserver.h"
#include "Vari15GEQAddOn.h"

#include <QDialog>

namespace {

// Edits the two sections A and B of one rack's GEQ, which share the same code through m_sections.
// Model notifiers ask for a section refresh, and requestRefresh gathers a burst into one delayed
// call that ends in refreshSection. Rack changes come through m_selection, whose rebindingDue runs
// performUnitChange to bind the widgets to the new rack and report back with rebound(). Setup has
// an order: postInitialize(int) creates the selection and the notifiers before the selection is
// started.
constexpr int kCoalesceMs = 100;
// At this many bands left or fewer the counter turns amber.
constexpr int kFewBandsLeft = 3;
const QColor kPlentyLeft(255, 255, 255);
const QColor kFewLeft(255, 204, 0);

// Reads the value at a bound proxy's address; 0 while it is not bound.
int boundValue(IMemAPI* memApi, const TMemProxy& proxy)
{
    if (!memApi || !proxy.memAPIReady())
        return 0;
    return memApi->MAPI_getValue(proxy.element, proxy.parameter, proxy.channel, 0, nullptr);
}

} // namespace

Vari15GEQ::Vari15GEQ(IGenericEditorPluginInterface* addOn, bool locked)
    : TEditorWindow(addOn)
    , m_selection(new GEQRackSelection(this, locked))
{
    connect(m_selection, &GEQRackSelection::rackNoChanged, this, &Vari15GEQ::rackNoChanged);
    connect(m_selection, &GEQRackSelection::rebindingDue, this, &Vari15GEQ::performUnitChange);
    const char* names[] = { "A", "B" };
    for (int s = kA; s <= kB; ++s) {
        Section& section = m_sections[s];
        const QString x = QLatin1String(names[s]);
        for (int band = 1; band <= kBands; ++band) {
            auto* fader = findChild<CFader*>(QStringLiteral("band_fader_%1_%2").arg(x).arg(band));
            auto* value
                = findChild<CLabelDisplay*>(QStringLiteral("band_value_%1_%2").arg(x).arg(band));
            // Added in band order, so band n sits at index n - 1, which is where bandFader looks.
            section.faders << fader;
            // The label shows the fader's text, and a number entered in the label goes back to the
            // fader.
            connect(fader, &CFader::textualValueChange, value, &CLabelDisplay::setText);
            connect(value, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
        }
        section.background = findChild<StateDisplayWidget*>("fader_scale_bgnd_" + x);
        section.eqflat = findChild<COnOffButton*>("eqflat_" + x);
        section.available = findChild<CLabelDisplay*>("available_faders_" + x);
        section.on = findChild<COnOffButton*>(QStringLiteral("geq%1_onoff_btn").arg(x));
        section.input = findChild<CPopup*>(QStringLiteral("input%1_Menu").arg(x));
        section.output = findChild<CPopup*>(QStringLiteral("output%1_Menu").arg(x));
        section.inputName = findChild<CNameEditor*>(QStringLiteral("input%1_Name").arg(x));
        section.outputName = findChild<CNameEditor*>(QStringLiteral("output%1_Name").arg(x));
        section.finder = NSGEQ::preparePatchLists(this, section.input, section.output);
    }
    connect(eqflat_A, &QAbstractButton::clicked, this, &Vari15GEQ::doEQFlatADialog);
    connect(eqflat_B, &QAbstractButton::clicked, this, &Vari15GEQ::doEQFlatBDialog);
    languageChange();
    // expandedTo takes the larger width and height each time, so the fixed size is at least 836 x
    // 468 and grows if the layout needs more.
    setFixedSize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(836, 468)));
}

IClientServices* Vari15GEQ::services() const
{
    return NSGEQ::servicesOf<Vari15GEQAddOn>(*const_cast<Vari15GEQ*>(this));
}

void Vari15GEQ::postInitialize()
{
    // Empty in this class; a derived class can override it to do work before the notifiers are
    // created.
    prepareBinding();
    postInitialize(-1);
    // Comes last because the selection is created inside postInitialize(-1).
    m_selection->start(memAPI());
}

void Vari15GEQ::postInitialize(int)
{
    // An existing selection marks setup as done. A repeated call skips the block, so notifiers and
    // connections are not doubled, and goes straight to rebound().
    if (!m_selection->exists() && memAPI()) {
        IMemAPI& api = *memAPI();
        CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkGEQ/kGEQOnL"), -1, SLOT(updateGainFadersA(int)));
        CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkGEQ/kGEQOnR"), -1, SLOT(updateGainFadersB(int)));
        m_selection->create(api);
        library->setEnabled(!isLocked());
        setupNameEdit();
        // This notifier has two uses: a change of the flag refreshes the faders, and
        // doEQFlatDialog presses it to flatten the section.
        m_sections[kA].flat = CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkGEQ/kGEQFlatL"), -1, SLOT(updateGainFadersA(int)));
        m_sections[kB].flat = CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkGEQ/kGEQFlatR"), -1, SLOT(updateGainFadersB(int)));
        // Kept because refreshSection reads the number of bands left from this notifier.
        m_sections[kA].availability = CSimpleNotifier::Create(api, this,
            QStringLiteral("FEkGEQ/kAvailableBandsL"), -1, SLOT(updateAvailableFadersA(int)));
        m_sections[kB].availability = CSimpleNotifier::Create(api, this,
            QStringLiteral("FEkGEQ/kAvailableBandsR"), -1, SLOT(updateAvailableFadersB(int)));
        connect(this, &Vari15GEQ::rackNoChanged, this, &Vari15GEQ::closePatchConfirmDialog);
        // The target is a signal, so a mount change is passed on as closePatchConfirmDialog, just
        // as a rack change is by the connection above.
        CSimpleNotifier::Create(api, this, QStringLiteral("FEkRackMount/kRackMountType"), -1,
            SIGNAL(closePatchConfirmDialog()));
        using namespace NSPatchCommon;
        for (int s = kA; s <= kB; ++s) {
            Section& section = m_sections[s];
            section.input->setUserConfirmAction(
                new Vari15GEQPatchInsertInputConfirmUserAction(&api, this, section.input));
            section.output->setUserConfirmAction(
                new Vari15GEQPatchInsertOutConfirmUserAction(&api, this, section.finder));
            // Gives the name fields a defined start with raw value 0; later selections reach them
            // through the connections below.
            showInputName(s, 0);
            showOutputName(s, 0);
        }
        connect(inputA_Menu, &CPopup::rawSelectionChanged, this, &Vari15GEQ::setInsertSelectionInA);
        connect(
            outputA_Menu, &CPopup::rawSelectionChanged, this, &Vari15GEQ::setInsertSelectionOutA);
        connect(inputB_Menu, &CPopup::rawSelectionChanged, this, &Vari15GEQ::setInsertSelectionInB);
        connect(
            outputB_Menu, &CPopup::rawSelectionChanged, this, &Vari15GEQ::setInsertSelectionOutB);
        for (const Section& section : m_sections)
            section.finder->setMemAPI(&api);
    }
    // Passes false because no widgets were bound to a rack here; performUnitChange passes true
    // once it has done so.
    m_selection->rebound(false);
}

void Vari15GEQ::setupNameEdit()
{
    if (!memAPI())
        return;
    for (Section& section : m_sections) {
        // The old observers go first, so a repeated call does not leave two of them on one name
        // editor. On the first call the pointers are null and nothing happens.
        delete section.inputObserver.data();
        delete section.outputObserver.data();
        // Eight characters in two parameters.
        section.inputObserver
            = TNameObserver::CreateAndConnect(section.inputName, QString(), true, 2, true);
        section.outputObserver
            = TNameObserver::CreateAndConnect(section.outputName, QString(), true, 2, true);
    }
}

void Vari15GEQ::showInputName(int s, int raw)
{
    const Section& section = m_sections[s];
    NSGEQ::showChannelName(
        memAPI(), section.inputName, section.inputObserver, NSGEQ::inputNameIndex(raw));
}

void Vari15GEQ::showOutputName(int s, int raw)
{
    const Section& section = m_sections[s];
    NSGEQ::showChannelName(
        memAPI(), section.outputName, section.outputObserver, NSGEQ::outputNameIndex(raw));
}

void Vari15GEQ::performUnitChange()
{
    if (memAPI()) {
        IMemAPI& api = *memAPI();
        const int r = rack();
        // Binds the form's widgets to the rack before the patch lists are dealt with, so that both
        // belong to the same rack.
        api.MAPI_connectWidgets(this, r);
        for (int s = kA; s <= kB; ++s) {
            Section& section = m_sections[s];
            NSGEQ::fitPatchLists(api, section.input, section.output);
            // A feeds the patches with 2 x rack, B with 2 x rack + 1.
            section.finder->setSourceValue(uchar(2 * r + s));
            // On rack 3, section A selects 6 and section B selects 7.
            section.finder->selectMatching(2 * r + s);
        }
    }
    // Reported even without a model, with false, so the selection learns the outcome of each
    // request it made.
    m_selection->rebound(memAPI() != nullptr);
}

void Vari15GEQ::requestRefresh(int s, bool availability)
{
    Section& section = m_sections[s];
    // Availability and fader changes are counted apart, so a burst that touches both leads to two
    // refreshes of the section.
    int& count = availability ? section.availableCount : section.faderCount;
    // Only the change that finds the count at 0 starts the timer; the rest of the burst just
    // raises it.
    if (count++ != 0)
        return;
    // Rows are sections and columns are kinds: section B's availability is targets[1][1]. The
    // slots take no arguments, so each combination needs its own.
    static constexpr void (Vari15GEQ::*targets[2][2])() = {
        { &Vari15GEQ::doUpdateGainFadersA, &Vari15GEQ::doUpdateAvailableFadersA },
        { &Vari15GEQ::doUpdateGainFadersB, &Vari15GEQ::doUpdateAvailableFadersB },
    };
    NSDelayedCall::after(kCoalesceMs, this, targets[s][availability ? 1 : 0]);
}

void Vari15GEQ::doRefresh(int s, bool availability)
{
    // The count is reset before the refresh, so a change arriving during it starts a new timer.
    // The flag picks the counter only; both kinds do the same full refresh.
    Section& section = m_sections[s];
    (availability ? section.availableCount : section.faderCount) = 0;
    refreshSection(s);
}

void Vari15GEQ::refreshSection(int s)
{
    Section& section = m_sections[s];
    // Counts each run, including those that stop early below for want of a model.
    ++section.refreshes;
    const int avail = section.availability ? section.availability->getValue() : 0;
    section.available->setText(QStringLiteral(" %1 ").arg(avail));
    QPalette palette = section.available->palette();
    // With 4 bands left the counter is white, with 3 or fewer, 0 included, it is amber.
    palette.setColor(QPalette::WindowText, avail > kFewBandsLeft ? kPlentyLeft : kFewLeft);
    section.available->setPalette(palette);
    // The counter is updated without a model too, but the fader looks need its values.
    if (!memAPI() || section.faders.isEmpty())
        return;
    const bool on = boundValue(memAPI(), *section.on) != 0;
    // Drawn disabled while the section is off, or a band not in use while none is left; the
    // faders still take the user's changes and the model decides what it accepts.
    for (CFader* fader : std::as_const(section.faders)) {
        // The gain is read from the model at the fader's own address, not from the fader's
        // display.
        const int gain = boundValue(memAPI(), *fader);
        // With no bands left, a band at gain 0 is drawn disabled while one at gain 5 keeps its
        // normal look, since it is already in use. With the section off, all are drawn disabled.
        fader->useDisabledImage(!on || (avail == 0 && gain == 0));
        fader->process(nullptr, 0, 0);
        fader->updateErasePixmap(nullptr);
        fader->repaint();
    }
}

void Vari15GEQ::doEQFlatDialog(int s)
{
    // The window may be destroyed while the question is open, so a guarded pointer is needed to
    // find out afterwards.
    const QPointer<Vari15GEQ> self(this);
    const int shown = rack();
    const bool yes = NSGEQ::askResetGains(parentWidget(), [this, shown](QDialog* box) {
        // A rack change rejects the question, so a Yes meant for one rack cannot flatten the next
        // one shown.
        connect(this, &Vari15GEQ::rackNoChanged, box, &QDialog::reject);
        // The rack is captured before the question opens, so the mount being watched is the one
        // the question was asked about.
        NSGEQ::rejectOnMountChange(memAPI(), box, shown);
    });
    // No member may be used once the window is gone, so this test comes before m_sections is
    // touched.
    if (!self)
        return;
    Section& section = m_sections[s];
    // Every Yes flattens, whatever the flag reads.
    if (yes && section.flat)
        section.flat->press(1);
    // The button goes back to off after Yes and No alike: it asks the question and does not show
    // the flat state.
    section.eqflat->setOn(false);
}

void Vari15GEQ::languageChange()
{
    const QString caption = tr("Vari15GEQ Editor");
    setWindowTitle(isLocked() ? QStringLiteral("%1 [Locked]").arg(caption) : caption);
    // Clears the text of every button in the window, so a caption set on a button before this call
    // does not stay.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->setText(QString());
}
