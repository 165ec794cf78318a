// The meter cells, their layouts on the two meter pages, and their binding to meter addresses.
#include "MeterCells.h"

#include "CMeter.h"
#include "CTextSlider.h"
#include "FormProperties.h"
#include "IMemAPI.h"
#include "ui_meterCell.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

constexpr int kSigmaSelector = 2;

// 25 pixels apart, 11 more after every eight.
int blockX(int k)
{
    // k counts from 0: k = 7 gives 175, k = 8 gives 200 + 11 = 211, and k = 31 gives 775 + 33 =
    // 808.
    return 25 * k + 11 * (k / 8);
}

// Replaces only the x of position and keeps the y it was handed. The caller's point is changed
// too, as it is passed by reference.
QWidget* makeCell(QWidget* parent, QPoint& position, int x, int sigmaHeight)
{
    auto* cell = new CMeterCell(parent, sigmaHeight);
    position.setX(x);
    cell->move(position);
    return cell;
}

} // namespace

CMeterCell::CMeterCell(QWidget* parent, int sigmaHeight)
    : QFrame(parent)
    , m_ui(new Ui::meterCell)
{
    m_ui->setupUi(this);
    // Has to follow setupUi, which creates the child widgets and sets the dynamic properties this
    // pass reads.
    NSFormProperties::applyQt3Properties(this);
    m_ui->barMeter->setMeterImage(QStringLiteral("zt4r_metr_lmt_on.png"));
    m_ui->barMeter->setMeterBgndImage(QStringLiteral("zt4r_metr_lmt_off.png"));
    m_ui->sigmaLamp->resize(6, sigmaHeight);
    m_ui->sigmaLamp->setMeterImage(QStringLiteral("zt4r_metr_lmt_sigma_on.png"));
    m_ui->sigmaLamp->setMeterBgndImage(QStringLiteral("zt4r_metr_lmt_sigma_off.png"));
    m_ui->sigmaLamp->setMeterSelector(kSigmaSelector);
}

CMeterCell::~CMeterCell()
{
    // Frees only the struct of pointers; the widgets it names are children of the cell and are
    // deleted by QObject.
    delete m_ui;
}

CMeter* CMeterCell::barMeter() const
{
    return m_ui->barMeter;
}

CMeter* CMeterCell::sigmaLamp() const
{
    return m_ui->sigmaLamp;
}

CTextSlider* CMeterCell::faderDisplay() const
{
    return m_ui->faderDisplay;
}

meterLayout1::meterLayout1(QWidget* parent)
    : CGridLayout(parent, QPoint(62, 78), 0, 56, 32, 0, 42, true, QPoint(0, 0))
{
}

// Indexes count from 1 and form three runs: 1 to 32, 33 to 48 and 49 to 56. The last run starts at
// 633, which is blockX(24), so cell 49 has the x of cell 25 and cell 56 the 808 of cell 32.
int meterLayout1::cellX(int index)
{
    if (index <= 32)
        return blockX(index - 1);
    if (index <= 48)
        return blockX(index - 33);
    return 633 + 25 * (index - 49);
}

QWidget* meterLayout1::createCell(QWidget* parent, QPoint& position, int index, int)
{
    QWidget* cell = makeCell(parent, position, cellX(index), 10);
    // Emitted after the cell was built and moved, so a receiver gets it complete and in place.
    emit inputCreated(cell);
    return cell;
}

meterLayoutOut1::meterLayoutOut1(QWidget* parent)
    : CGridLayout(parent, QPoint(62, 78), 0, 24, 16, 0, 42, true, QPoint(0, 0))
{
}

int meterLayoutOut1::cellX(int index)
{
    // Cell 17 starts again at x 0 like cell 1, and cell 24 ends at blockX(7) = 175.
    return blockX(index <= 16 ? index - 1 : index - 17);
}

QWidget* meterLayoutOut1::createCell(QWidget* parent, QPoint& position, int index, int)
{
    QWidget* cell = makeCell(parent, position, cellX(index), 3);
    emit outputCreated(cell);
    return cell;
}

meterLayoutOut2::meterLayoutOut2(QWidget* parent)
    : CGridLayout(parent, QPoint(531, 78), 0, 8, 8, 0, 42, true, QPoint(0, 0))
{
}

int meterLayoutOut2::cellX(int index)
{
    // Pairs and triples: stereo L R with mono, monitor L R C, cue L R.
    static constexpr std::array<int, 8> kX { 0, 25, 75, 160, 185, 210, 300, 325 };
    // An index outside 1 to 8 gives 0 instead of reading past the table.
    return index >= 1 && index <= 8 ? kX[index - 1] : 0;
}

QWidget* meterLayoutOut2::createCell(QWidget* parent, QPoint& position, int index, int)
{
    QWidget* cell = makeCell(parent, position, cellX(index), 3);
    emit outputCreated(cell);
    return cell;
}

namespace {

// One run of list indexes bound to one group's address text.
struct MeterGroup {
    int first;
    int last; // inclusive
    const char* element; // the bar meter's element; its sigma element adds "Sigma"
};

// The huge upper bound leaves the group open-ended; setMeterAddresses cuts it to the length of the
// list.
constexpr MeterGroup kInputGroups[] = { { 0, 1 << 30, "kMeterInput" } };
// These ranges and those of kMonitorCueGroups fit one list with the 24 cells of meterLayoutOut1
// before the 8 of meterLayoutOut2: 24 to 26 are then the second layout's first three cells, 27 to
// 31 its other five.
constexpr MeterGroup kBusGroups[] = {
    { 0, 15, "kMeterMix" },
    { 16, 23, "kMeterMatrix" },
    { 24, 26, "kMeterStereo" },
};
constexpr MeterGroup kMonitorCueGroups[] = {
    { 27, 29, "kMeterMonitor" },
    { 30, 31, "kMeterCue" },
};

const char* pointParameter(int kind, int point)
{
    static constexpr const char* kInput[]
        = { "kMeterInPreHpf", "kMeterInPreFader", "kMeterInPostOn" };
    static constexpr const char* kOutput[]
        = { "kMeterOutPreAtt", "kMeterOutPreFader", "kMeterOutPostOn" };
    // A null result makes setMeterAddresses return before it binds a single meter.
    if (point < 0 || point > 2)
        return nullptr;
    return kind == kMeterBindInput ? kInput[point] : kOutput[point];
}

// The connection gets the index in the whole list, while the code inside the address counts from
// the start of the group.
void bind(IMemAPI* api, CMeter* meter, const QString& address, int index)
{
    meter->setNamedAddress(address);
    api->MAPI_connectWidgets(meter, index);
}

} // namespace

void setMeterAddresses(IMemAPI* api, QList<QWidget*>* cells, int point, int kind)
{
    if (!api || !cells)
        return;
    const MeterGroup* groups = nullptr;
    int groupCount = 0;
    switch (kind) {
    case kMeterBindInput:
        groups = kInputGroups;
        groupCount = int(std::size(kInputGroups));
        break;
    case kMeterBindOutputBus:
        groups = kBusGroups;
        groupCount = int(std::size(kBusGroups));
        break;
    case kMeterBindMonitorCue:
        groups = kMonitorCueGroups;
        groupCount = int(std::size(kMonitorCueGroups));
        break;
    default:
        return;
    }
    // Monitor and cue meters have one fixed parameter, so point is ignored for them, even out of
    // range, and their sigma lamps stay unbound.
    const bool withSigma = kind != kMeterBindMonitorCue;
    const char* parameter = withSigma ? pointParameter(kind, point) : "kMeter";
    if (!parameter)
        return;
    for (int g = 0; g < groupCount; ++g) {
        const MeterGroup& group = groups[g];
        // An empty list gives last = -1 and a short one ends the group early, so at() is not
        // called past the end.
        const int last = std::min(group.last, int(cells->size()) - 1);
        for (int index = group.first; index <= last; ++index) {
            auto* cell = qobject_cast<QFrame*>(cells->at(index));
            if (!cell)
                continue;
            // The order found matters: the first meter is bound as the bar and the second as the
            // sigma lamp, so the form has to create them in that order.
            const QList<CMeter*> meters = cell->findChildren<CMeter*>();
            if (meters.isEmpty())
                continue;
            // Two lower-case hex digits, padded with 0. Bus index 26 at point 0 is 26 - 24 = 2,
            // giving "02kMeterStereo/kMeterOutPreAtt" for the bar and
            // "02kMeterStereoSigma/kMeterOutPreAtt" for the lamp; input index 55 gets the code
            // "37".
            const QString code = QStringLiteral("%1").arg(index - group.first, 2, 16, QChar(u'0'));
            const QString element = QString::fromLatin1(group.element);
            const QString param = QString::fromLatin1(parameter);
            bind(api, meters.at(0), code + element + u'/' + param, index);
            if (withSigma && meters.size() > 1)
                bind(api, meters.at(1), code + element + QStringLiteral("Sigma/") + param, index);
        }
    }
}
