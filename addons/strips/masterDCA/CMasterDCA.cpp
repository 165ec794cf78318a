// CMasterDCA: the form's settings that are no properties, the read-out, the name and the
// recall-safe lamp.
#include "CMasterDCA.h"

#include "CSimpleNotifier.h"
#include "FormProperties.h"
#include "IMemAPI.h"
#include "StripChannelCommon.h"
#include "TNameObserver.h"

namespace {

constexpr int kFaderTable = 3;
const char kNameAddress[] = "FEkDCAName/kNameShort1";
constexpr int kNameParameters = 2;
// The DCA's own recall safe and the DCA-wide one, each read at the DCA's channel.
const char kOwnSafeAddress[] = "FEkSetupRecallSafeDCA/kRecallSafeOn";
const char kAllSafeAddress[] = "FEkSetupRecallSafeDCAAll/kRecallSafeOn";

} // namespace

CMasterDCA::CMasterDCA(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupUi(this);
    NSFormProperties::applyQt3Properties(this);
    setObjectName(QLatin1String(name ? name : "CMasterDCA"));
    languageChange();
    // The fader writes its text to the label, and a number entered in the label goes back to the
    // fader.
    connect(fadFader, &CValueControl::textualValueChange, lblFader, &CLabelDisplay::setText);
    connect(lblFader, &CLabelDisplay::valueChanged, fadFader, &CValueControl::acceptNum);

    setAttribute(Qt::WA_StaticContents);
    fadFader->setTableId(kFaderTable);
    NSStripChannel::styleNameEditor(edName);
    m_nameObserver = TNameObserver::CreateAndConnect(
        edName, QLatin1String(kNameAddress), true, kNameParameters, false);
    // Two notifiers feed one lamp, each bound to its own address. They are created with the strip
    // as their first argument and kept in members because the handler reads both, whichever of
    // them has changed.
    m_ownSafe = new CSimpleNotifier(this, "ownRecallSafe");
    m_ownSafe->setNamedAddress(QLatin1String(kOwnSafeAddress));
    m_allSafe = new CSimpleNotifier(this, "allRecallSafe");
    m_allSafe->setNamedAddress(QLatin1String(kAllSafeAddress));
    for (CSimpleNotifier* notifier : { m_ownSafe, m_allSafe })
        connect(
            notifier, &CSimpleNotifier::valueChanged, this, &CMasterDCA::handle_safeRecallLogic);
    // A negative index makes handle_safeRecallLogic return early, so a notifier that fires before
    // setLayerNumber leaves the lamp alone.
    m_index = -1;
}

CMasterDCA::~CMasterDCA() = default;

void CMasterDCA::setLayerNumber(int channel)
{
    // Numbers shown count from 1 and indexes from 0: DCA 8 has index 7, the last one that passes
    // the range check in handle_safeRecallLogic.
    m_index = channel - 1;
    hotTitle->setText(QString::number(channel));
}

void CMasterDCA::languageChange()
{
    setWindowTitle(tr("Form1"));
    onofCue->setText(QString());
    onofOn->setText(QString());
    lblFader->setFormat(QStringLiteral("%.2f"));
}

// The argument is ignored since it tells only one notifier's value; the lamp needs both, so they
// are read afresh.
void CMasterDCA::handle_safeRecallLogic(int)
{
    // The lamp's m_memAPI is null until it is bound, and setting a value before then is skipped.
    if (m_index < 0 || m_index >= kDcaCount || !RecallSafePixmap->m_memAPI)
        return;
    const bool own = m_ownSafe->getValue() != 0;
    const bool all = m_allSafe->getValue() != 0;
    // Either setting is enough: own 0 and all 1 give 1, and the lamp goes to 0 only when both are
    // 0.
    RecallSafePixmap->setValue(own || all ? 1 : 0);
}
