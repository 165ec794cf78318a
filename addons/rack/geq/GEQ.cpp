// The 31-band GEQ editor: its notifiers, the coalesced rebinding to the shown rack, the fader
// looks, the flat question and the names of the patched channels.
#include "GEQ.h"

#include "CFader.h"
#include "CLabelDisplay.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "DelayedCall.h"
#include "GEQAddOn.h"
#include "GEQShared.h"
#include "RackPatchConfirmations.h"
#include "TNameObserver.h"

#include <QDialog>

namespace {

constexpr short kRackMount = 125;
constexpr int kCoalesceMs = 100;
constexpr int kMount31Band = 1;

QString mountAddress(int rack)
{
    // The rack number becomes a two-digit hex prefix: rack 5 gives "05kRackMount/kRackMountType".
    return QString::asprintf("%02XkRackMount/kRackMountType", rack);
}

} // namespace

GEQ::GEQ(IGenericEditorPluginInterface* addOn, bool locked)
    : TEditorWindow(addOn)
    , m_selection(new GEQRackSelection(this, locked))
{
    connect(m_selection, &GEQRackSelection::rackNoChanged, this, &GEQ::rackNoChanged);
    connect(m_selection, &GEQRackSelection::rebindingDue, this, &GEQ::performUnitChange);
    for (int band = 1; band <= kBands; ++band) {
        // Widget names count from 1 but the lists from 0, so band_fader_1 is m_faders[0].
        auto* fader = findChild<CFader*>(QStringLiteral("band_fader_%1").arg(band));
        auto* value = findChild<CLabelDisplay*>(QStringLiteral("band_value_%1").arg(band));
        m_faders << fader;
        m_values << value;
        // The pair is linked both ways: the fader's text shows in the label, and a value entered
        // in the label goes to the fader.
        connect(fader, &CFader::textualValueChange, value, &CLabelDisplay::setText);
        connect(value, &CLabelDisplay::valueChanged, fader, &CFader::acceptNum);
    }
    // The finder is made here because postInitialize and performUnitChange use it without a null
    // check.
    m_outputFinder = NSGEQ::preparePatchLists(this, inputMenu, outputMenu);
    connect(eqflat, &QAbstractButton::clicked, this, &GEQ::doEQFlatDialog);
    languageChange();
    setFixedSize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(836, 468)));
}

IClientServices* GEQ::services() const
{
    return NSGEQ::servicesOf<GEQAddOn>(*const_cast<GEQ*>(this));
}

void GEQ::postInitialize()
{
    prepareBinding();
    postInitialize(-1);
    m_selection->start(memAPI());
}

// One-time setup, skipped without a memory API or once the selection exists; such calls go
// straight to rebound(false). Rack n gets no mount-type notifier, and the -1 passed by
// postInitialize() leaves none out.
void GEQ::postInitialize(int n)
{
    if (!m_selection->exists() && memAPI()) {
        IMemAPI& api = *memAPI();
        CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkGEQ/kGEQOnL"), -1, SLOT(updateGainFaders(int)));
        m_selection->create(api);
        library->setEnabled(!isLocked());
        setupNameEdit();
        m_flatNotifier = CSimpleNotifier::Create(
            api, this, QStringLiteral("FEkGEQ/kGEQFlatL"), -1, SLOT(updateGainFaders(int)));
        // Closing has two triggers: a change of the shown rack here, and a change of mount type
        // through the notifier below.
        connect(this, &GEQ::rackNoChanged, this, &GEQ::closePatchConfirmDialog);
        CSimpleNotifier::Create(api, this, QStringLiteral("FEkRackMount/kRackMountType"), -1,
            SIGNAL(closePatchConfirmDialog()));
        inputMenu->setUserConfirmAction(
            new NSPatchCommon::GEQPatchInsInConfirmUserAction(&api, this, inputMenu));
        outputMenu->setUserConfirmAction(
            new NSPatchCommon::GEQPatchIConfirmUserAction(&api, this, m_outputFinder));
        // Raw value 0 gives both name fields a starting channel before the popups report any
        // selection. setupNameEdit must have run by now, since these slots hand its observers on.
        setInsertInSelection(0);
        setInsertOutSelection(0);
        connect(inputMenu, &CPopup::rawSelectionChanged, this, &GEQ::setInsertInSelection);
        connect(outputMenu, &CPopup::rawSelectionChanged, this, &GEQ::setInsertOutSelection);
        m_outputFinder->setMemAPI(&api);
        for (int i = 0; i < kRacks; ++i) {
            if (i != n)
                CSimpleNotifier::Create(api, this, mountAddress(i), i, SLOT(handle_mountType(int)));
        }
    }
    m_selection->rebound(false);
}

void GEQ::setupNameEdit()
{
    if (!memAPI())
        return;
    // Deleting the old observers first keeps one per name field if this runs again; on the first
    // run the pointers are null and the delete does nothing.
    delete m_inputNameObserver.data();
    delete m_outputNameObserver.data();
    // Eight characters in two parameters.
    m_inputNameObserver = TNameObserver::CreateAndConnect(inputName, QString(), true, 2, true);
    m_outputNameObserver = TNameObserver::CreateAndConnect(outputName, QString(), true, 2, true);
}

void GEQ::setInsertInSelection(int raw)
{
    NSGEQ::showChannelName(memAPI(), inputName, m_inputNameObserver, NSGEQ::inputNameIndex(raw));
}

void GEQ::setInsertOutSelection(int raw)
{
    NSGEQ::showChannelName(memAPI(), outputName, m_outputNameObserver, NSGEQ::outputNameIndex(raw));
}

void GEQ::closeOnMountChange(QDialog* dialog, int r)
{
    NSGEQ::rejectOnMountChange(memAPI(), dialog, r);
}

void GEQ::doEQFlatDialog()
{
    // The editor can be destroyed while the question is open, so after it returns no member may be
    // touched until this pointer has been checked.
    const QPointer<GEQ> self(this);
    const int shown = rack();
    const bool yes = NSGEQ::askResetGains(parentWidget(), [this, shown](QDialog* box) {
        // Moving to another rack rejects the question, so a Yes given for the rack on screen at
        // the start can't flatten a different one. A mount change on that same rack is watched
        // through the number captured in shown.
        connect(this, &GEQ::rackNoChanged, box, &QDialog::reject);
        closeOnMountChange(box, shown);
    });
    if (!self)
        return;
    // Every Yes flattens, whatever the flag reads.
    if (yes && m_flatNotifier)
        m_flatNotifier->press(1);
    eqflat->setOn(false);
}

void GEQ::performUnitChange()
{
    if (memAPI()) {
        IMemAPI& api = *memAPI();
        const int r = rack();
        // Every bound widget moves to the new rack first; the patch lists, finder and link frame
        // then follow for the same r.
        api.MAPI_connectWidgets(this, r);
        NSGEQ::fitPatchLists(api, inputMenu, outputMenu);
        // Each rack takes two consecutive source numbers, and the finder gets the first: rack 3
        // gives 6.
        m_outputFinder->setSourceValue(uchar(2 * r));
        m_outputFinder->selectMatching(2 * r);
        // The argument is ignored; the call works out the link frame again, because the partner
        // changes with the rack.
        handle_mountType(0);
    }
    m_selection->rebound(memAPI() != nullptr);
}

void GEQ::updateGainFaders(int)
{
    // Only the call that finds the count at 0 starts the timer; later ones just raise it. Three
    // changes within 100 ms therefore give one redraw.
    if (m_faderRefreshCount++ == 0)
        NSDelayedCall::after(kCoalesceMs, this, &GEQ::doUpdateGainFaders);
}

void GEQ::doUpdateGainFaders()
{
    eqflat->setOn(m_flatNotifier && m_flatNotifier->getValue() != 0);
    // The switch supplies the element, parameter and channel for the read, so it must be bound
    // first; until then the faders keep their look.
    if (memAPI() && geq_on_off_switch->memAPIReady()) {
        const bool on = memAPI()->MAPI_getValue(geq_on_off_switch->element,
                            geq_on_off_switch->parameter, geq_on_off_switch->channel, 0, nullptr)
            != 0;
        // Drawn disabled while the GEQ is off; the faders still take the user's changes.
        for (CFader* fader : std::as_const(m_faders)) {
            fader->useDisabledImage(!on);
            fader->process(nullptr, 0, 0);
            fader->updateErasePixmap(nullptr);
            fader->repaint();
        }
    }
    // Back to 0 so that the next change starts a new timer; without this no further redraw would
    // be scheduled.
    m_faderRefreshCount = 0;
}

void GEQ::handle_mountType(int)
{
    // The link needs a 31-band GEQ in the other rack of the pair.
    const int partner = rack() ^ 1;
    // Without a memory API the mount type can't be read, and the link frame is hidden.
    const bool shown = memAPI()
        && memAPI()->MAPI_getValue(kRackMount, 0, short(partner), 0, nullptr) == kMount31Band;
    linkBtnFrame->setVisible(shown);
}

void GEQ::languageChange()
{
    const QString caption = tr("GEQ Editor");
    setWindowTitle(isLocked() ? QStringLiteral("%1 [Locked]").arg(caption) : caption);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*> {
             inputMenu, outputMenu, library, eqflat, geq_on_off_switch, link_button })
        button->setText(QString());
}
