// What the GEQ editors share.
#include "GEQShared.h"

#include "CPopup.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "GEQRackSelection.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "RackPatchConfirmations.h"
#include "TNameObserver.h"
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

// Turns pop-up selections into channel names, prepares and trims the patch pop-ups, and runs the
// flat question and the link dialog. A raw selection first becomes a name index through the input
// or output table, then showChannelName() finds the block of that index and binds the field.
// Dialogs get what withdraws them connected before they run, because the modal call returns only
// when they are closed.
constexpr short kRackMount = 125;

// A pop-up's raw selection to a channel name index: index = raw + offset.
struct NameRange {
    int first;
    int last;
    int offset;
};
// Raw 1 to 27 give 56 to 82, 79 to 126 give 0 to 47, and 127 to 153 give 56 to 82 again. Raw 0 and
// the gap from 28 to 78 match no row, so they give -1.
constexpr NameRange kInputNames[] = { { 1, 27, 55 }, { 79, 126, -79 }, { 127, 153, -71 } };
// Raw 1 to 56 give 0 to 55, 57 to 104 give 0 to 47, and 105 to 131 give 56 to 82.
constexpr NameRange kOutputNames[] = { { 1, 56, -1 }, { 57, 104, -57 }, { 105, 131, -49 } };

// Channel name indexes to the short name of that channel.
struct NameBlock {
    int first;
    int last;
    const char* address;
};
// The blocks follow each other without a gap from 0 to 82, and a channel number restarts at 0 in
// each: index 75 is channel 3 of the block that starts at 72.
constexpr NameBlock kNameBlocks[] = { { 0, 55, "kNameInputChannel/kNameShort1" },
    { 56, 71, "kNameMixModule/kNameShort1" }, { 72, 79, "kNameMatrixModule/kNameShort1" },
    { 80, 82, "kNameStereoOutModule/kNameShort1" } };

// The destinations a rack output can feed, searched in this order.
struct Destination {
    quint32 element;
    qint32 channels;
    const char* pattern;
};
constexpr Destination kDestinations[] = { { 138, 56, "kPatchInInput/kPatchIn" },
    { 139, 48, "kPatchInInsertInput/kPatchIn" }, { 140, 16, "kPatchInInsertMix/kPatchIn" },
    { 141, 8, "kPatchInInsertMatrix/kPatchIn" }, { 142, 3, "kPatchInInsertStereo/kPatchIn" } };

template <std::size_t N> int nameIndex(const NameRange (&table)[N], int raw)
{
    for (const NameRange& r : table) {
        if (raw >= r.first && raw <= r.last)
            return raw + r.offset;
    }
    return -1;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("GEQ", text);
}

} // namespace

namespace NSGEQ {

int inputNameIndex(int raw)
{
    return nameIndex(kInputNames, raw);
}

int outputNameIndex(int raw)
{
    return nameIndex(kOutputNames, raw);
}

void showChannelName(IMemAPI* memApi, QWidget* field, TNameObserver* observer, int index)
{
    const NameBlock* block = nullptr;
    for (const NameBlock& b : kNameBlocks) {
        if (index >= b.first && index <= b.last)
            block = &b;
    }
    // An index of -1 lies in no block, so it takes this way out too.
    if (!block || !observer || !memApi) {
        field->hide();
        return;
    }
    const int channel = index - block->first;
    // The channel prefix is two hexadecimal digits: index 55 gives channel 55 and the prefix "37".
    // The address is set before the observer is connected.
    observer->setNamedAddress(QString::asprintf("%02X", channel) + QLatin1String(block->address));
    memApi->MAPI_connectProxy(observer, channel);
    field->show();
}

CSearchablePopup* preparePatchLists(QWidget* window, CPopup* input, CPopup* output)
{
    input->setButtonTextColor(Qt::white);
    output->setButtonTextColor(Qt::white);
    input->setGroupOverride(QStringLiteral("1;16;8;3;48;16;8;3"));
    output->setGroupOverride(QStringLiteral("1;48;8;48;16;8;3"));
    auto* finder = new CSearchablePopup(window);
    finder->setPopup(output, true);
    for (const Destination& d : kDestinations) {
        finder->addSearchCriteria(d.element, 0, 1, d.channels, QString::fromLatin1(d.pattern),
            NSPatchCommon::kFirstRackOutputSource);
    }
    return finder;
}

// What is left has to add up to the group sizes. With 48 channels the input keeps 79 to 153, which
// is 48 and then 27 (16, 8 and 3) entries; otherwise 111 to 126 go as well and 32 remain in the
// first part. The output keeps 57 to 131, or loses 89 to 104 in the same way.
void fitPatchLists(IMemAPI& memApi, CPopup* input, CPopup* output)
{
    const bool is48 = is48ChannelFrame(&memApi);
    const QString groups = is48 ? tr("1;48;16;8;3") : tr("1;32;16;8;3");
    input->setGroupOverride(groups);
    input->removeMenuRange(154, 182);
    if (!is48)
        input->removeMenuRange(111, 126);
    input->removeMenuRange(1, 78);
    output->setGroupOverride(groups);
    if (!is48)
        output->removeMenuRange(89, 104);
    output->removeMenuRange(1, 56);
}

void rejectOnMountChange(IMemAPI* memApi, QDialog* dialog, int r)
{
    if (!memApi || r < 0 || r > 7)
        return;
    // Only a change rejects: the value the notifier takes when it connects is the current one.
    const int mount = memApi->MAPI_getValue(kRackMount, 0, short(r), 0, nullptr);
    CSimpleNotifier* notifier = CSimpleNotifier::Create(
        *memApi, dialog, QString::asprintf("%02xkRackMount/kRackMountType", r), 0, nullptr);
    // The mount read above is captured by value, and the dialog as context object ends the
    // connection when it is destroyed.
    QObject::connect(notifier, &CSimpleNotifier::valueChanged, dialog, [dialog, mount](int value) {
        if (value != mount)
            dialog->reject();
    });
}

bool askResetGains(QWidget* parent, const std::function<void(QDialog*)>& closers)
{
    QMessageBox box(QMessageBox::Question, tr("Confirmation"), tr("Reset GEQ Gains?"),
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Must come before the modal call, which blocks until the box is closed. Any result other than
    // Yes counts as a refusal.
    closers(&box);
    return NS_Utilities::execModal(&box) == QMessageBox::Yes;
}

void runLinkDialog(IClientServices* host, const QUuid& classId, IMemAPI* memApi,
    GEQRackSelection* selection, const QList<int>& mountClosers)
{
    constexpr int kLinkDialog = 10;
    QWidget* window = nullptr;
    if (!host || host->UI_openEditor(classId, kLinkDialog, &window, nullptr, false) != 0 || !window)
        return;
    auto* dialog = qobject_cast<QDialog*>(window);
    auto* extensions = dynamic_cast<IEditorExtensions*>(window);
    if (!dialog || !extensions)
        return;
    for (int r : mountClosers)
        rejectOnMountChange(memApi, dialog, r);
    QObject::connect(selection, &GEQRackSelection::rackNoChanged, dialog, &QDialog::reject);
    // The rack has to be set before execModal(), which reads it to pick the GEQ to ask about. The
    // link dialog deletes itself after its run, so it is not used after that call.
    dialog->setProperty("channel", selection->rack());
    extensions->execModal();
}

} // namespace NSGEQ
