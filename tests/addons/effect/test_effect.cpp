// The effect editor over the real model and the virtual console: its plug-in table, its form,
// the unit it shows, the patch names and questions, tap tempo and the freeze function.
#include "BoxAnswerer.h"
#include "CMemProxyWidget.h"
#include "CNameEditor.h"
#include "CPopup.h"
#include "EffectTestSupport.h"
#include "FormChecks.h"
#include "NSPatchCommon.h"
#include "TestSupport.h"

#include <QProgressBar>
#include <QSignalSpy>

namespace zt4r::test {
namespace {

// ---- the plug-in object

TEST(EffectAddOnKinds, NineKindsOnlyTheFreeOneBeforeTheServices)
{
    // Held by one reference, which the Release() at the end of the test gives up. The window made
    // in between is deleted before that.
    EFFECTAddOn* addOn = TComObjectBlock::create<EFFECTAddOn>(nullptr);
    LONG result = E_FAIL;
    EXPECT_EQ(addOn->windowCount(&result), 9);
    // Only the low 14 bits carry the window number: 0x4009 & 0x3FFF is 9, so the third kind
    // describes the same window as the second.
    for (int kind : { 1, 9, 0x4009 }) {
        TEditorWindowDescriptor* d = addOn->windowDescriptor(kind, &result);
        ASSERT_NE(d, nullptr) << kind;
        EXPECT_EQ(result, S_OK);
        EXPECT_EQ(d->classId, QUuid("{BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD}"));
        EXPECT_EQ(*d->caption, QStringLiteral("Effect Editor - %1").arg(kind & 0x3FFF));
        EXPECT_EQ(d->menuPath, nullptr);
        EXPECT_EQ(d->menuGroup, 2100);
        EXPECT_EQ(d->flags, 1);
        // A descriptor goes back to the plug-in that handed it out, so each pass of the loop
        // returns its own.
        addOn->freeWindowDescriptor(d);
    }
    // One below and one above the valid range 1 to 9, and 0x4000, whose low 14 bits are 0. All
    // three are refused both as descriptors and as windows.
    for (int kind : { 0, 10, 0x4000 }) {
        EXPECT_EQ(addOn->windowDescriptor(kind, &result), nullptr) << kind;
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(addOn->createWindow(kind, &result), nullptr) << kind;
    }
    EXPECT_EQ(addOn->freeWindowDescriptor(nullptr), E_FAIL);
    EXPECT_EQ(addOn->hostMenusChanged(0), E_NOTIMPL);

    EXPECT_EQ(addOn->createWindow(1, &result), nullptr) << "a locked window needs the services";
    EXPECT_EQ(result, E_FAIL);
    QWidget* free = addOn->createWindow(9, &result);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(free->windowTitle(), "Effect Editor");
    EXPECT_TRUE(free->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(free->size(), QSize(836, 468));

    // The plug-in gives the extensions interface for its own window and null for a foreign widget
    // such as the plain one below.
    IEditorExtensions* extensions = addOn->editorExtensions(free, &result);
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(extensions->addOn(nullptr), E_FAIL);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->addOn(&owner), S_OK);
    EXPECT_EQ(owner, addOn);
    EXPECT_EQ(extensions->execModal(), E_NOTIMPL);
    QWidget plain;
    EXPECT_EQ(addOn->editorExtensions(&plain, &result), nullptr);

    auto* editor = static_cast<EFFECTIEditorExtensions*>(free);
    // A refused kind leaves the window number as it was, which is why 9 is read back before the
    // accepted change to 3.
    EXPECT_EQ(addOn->setWindowKind(free, 9), E_FAIL);
    EXPECT_EQ(addOn->setWindowKind(&plain, 3), E_FAIL);
    EXPECT_EQ(editor->windowNumber(), 9);
    EXPECT_EQ(addOn->setWindowKind(free, 3), S_OK);
    EXPECT_EQ(editor->windowNumber(), 3);
    delete free;

    RecordingServices services;
    // Services are accepted without a model, but a locked window still cannot be created until
    // there is one. Null services are refused outright.
    EXPECT_EQ(addOn->setServices(nullptr, &services), S_OK);
    EXPECT_EQ(addOn->createWindow(1, &result), nullptr) << "no model yet";
    EXPECT_EQ(addOn->setServices(nullptr, nullptr), E_FAIL);
    addOn->Release();
}

// ---- the form

struct FormCase {
    int kind;
    bool is48;
};

class EffectFormChecks : public EffectTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(EffectFormChecks, FormIsSound)
{
    // The frame is chosen before formProblems() calls the factory, so the form is built for that
    // channel count.
    setFrame(GetParam().is48);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_EFFECT_IMAGES);
    options.channels = { QStringLiteral("00"), QStringLiteral("05") };
    options.sharing = { { "WSPage1", "WSPage2" } };
    const int kind = GetParam().kind;
    EFFECTAddOn* addOn = m_addOn;
    // The form check gets a factory instead of a window and creates what it needs itself. It
    // returns all problems as a list, so one failure prints every one of them.
    const QStringList problems = formProblems(
        [addOn, kind] {
            LONG result = 0;
            return addOn->createWindow(kind, &result);
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(KindsAndFrames, EffectFormChecks,
    ::testing::Values(
        FormCase { 9, true }, FormCase { 1, true }, FormCase { 9, false }, FormCase { 8, false }),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        return "Kind" + std::to_string(info.param.kind) + (info.param.is48 ? "On48" : "On32");
    });

// ---- the unit shown

class EffectUnits : public EffectTest {
protected:
    // The channel a bound control of the window is connected with.
    static int channelOf(QWidget* window, const char* name)
    {
        // A missing widget gives a null pointer, which dynamic_cast passes on as null, so an
        // unknown name and an unbound widget both give -1.
        auto* proxy = dynamic_cast<TMemProxy*>(window->findChild<QWidget*>(name));
        return proxy ? proxy->channel : -1;
    }
};

TEST_F(EffectUnits, TheFreeWindowFollowsTheSelectionTheLockedOneItsChannel)
{
    EFFECTIEditorExtensions* free = open(9);
    EFFECTIEditorExtensions* locked = open(2);
    EXPECT_EQ(free->windowTitle(), "Effect Editor");
    EXPECT_EQ(locked->windowTitle(), "Effect Editor [Locked]");
    EXPECT_TRUE(free->library_button->isEnabled());
    EXPECT_FALSE(locked->library_button->isEnabled());
    EXPECT_EQ(locked->unit(), 0) << "a locked window never given a unit shows unit 0";
    EXPECT_EQ(locked->property("channel").toInt(), 0);

    const auto [select, selectEff] = resolve("kBackupKeySelect/kKeySelectEff");
    // Counted before the console changes the selection, so that the wait below needs a new
    // rebinding and cannot be met by an old one.
    const int freeRuns = free->rebindings();
    const int lockedRuns = locked->rebindings();
    consoleSets(select, selectEff, 0, 2);
    waitForRebindings(free, freeRuns + 1);
    EXPECT_EQ(free->unit(), 2);
    EXPECT_EQ(channelOf(free, "bypass"), 2);
    // Effect units sit in racks 5 to 8, so rack controls are bound to the unit plus 4: unit 2
    // gives channel 6. Controls of the unit itself, such as bypass, use the unit number directly.
    EXPECT_EQ(channelOf(free, "leftInputChMenu"), 6);
    EXPECT_EQ(locked->unit(), 0);
    EXPECT_EQ(locked->rebindings(), lockedRuns);

    locked->setProperty("channel", 3);
    waitForRebindings(locked, lockedRuns + 1);
    EXPECT_EQ(locked->property("channel").toInt(), 3);
    EXPECT_EQ(channelOf(locked, "bypass"), 3);
    EXPECT_EQ(channelOf(locked, "leftInputChMenu"), 7);
    EXPECT_EQ(channelOf(locked, "outputRMeter"), 7);
    // Units run from 0 to 3. Values on either side are ignored, so the window stays on unit 3 and
    // no further rebinding runs.
    locked->setChannel(4);
    locked->setChannel(-1);
    // Rebindings run later, not within the call, so showing that none comes takes a wait.
    processEventsFor(150);
    EXPECT_EQ(locked->unit(), 3);
    EXPECT_EQ(locked->rebindings(), lockedRuns + 1);
}

TEST_F(EffectUnits, OnlyALockedWindowKeepsItsUnitInTheLayout)
{
    EFFECTIEditorExtensions* locked = open(5);
    EFFECTIEditorExtensions* free = open(9);
    locked->setChannel(1);
    // The first rebinding ran in open(), the second comes from setChannel().
    waitForRebindings(locked, 2);
    QVariant data;
    EXPECT_EQ(locked->savePrivateData(data), S_OK);
    EXPECT_EQ(data.toInt(), 1);
    // A marker value: the free window reports success but must not touch the variant.
    QVariant untouched(QStringLiteral("keep"));
    EXPECT_EQ(free->savePrivateData(untouched), S_OK);
    EXPECT_EQ(untouched.toString(), "keep");

    EXPECT_EQ(locked->loadPrivateData(-1), S_OK);
    EXPECT_EQ(locked->unit(), 1);
    EXPECT_EQ(locked->loadPrivateData(2), S_OK);
    waitForRebindings(locked, 3);
    EXPECT_EQ(locked->unit(), 2);
    // Loading succeeds on the free window too, yet its unit keeps following the selection and
    // stays 0.
    EXPECT_EQ(free->loadPrivateData(3), S_OK);
    processEventsFor(150);
    EXPECT_EQ(free->unit(), 0);

    const int runs = locked->rebindings();
    EXPECT_EQ(locked->setMemAPI(api()), S_OK);
    processEventsFor(150);
    EXPECT_EQ(locked->rebindings(), runs) << "the same model binds nothing again";
}

// ---- patch names and questions

TEST_F(EffectUnits, PatchNamesShowTheChannelThePatchNames)
{
    EFFECTIEditorExtensions* w = open(9);
    const auto [mixName, mixShort] = resolve("kNameMixModule/kNameShort1");
    const auto [inputName, inputShort] = resolve("kNameInputChannel/kNameShort1");
    // Four characters a parameter, the first in the top byte.
    consoleSets(mixName, mixShort, 2, int('M') << 24 | int('I') << 16 | int('X') << 8 | '3');
    // ASCII codes are below 0x80, so a letter shifted into the top byte still fits a signed int.
    consoleSets(inputName, inputShort, 3, int('V') << 24 | int('O') << 16 | int('X') << 8 | '4');

    // Patch value 3 is MIX3, whose name is held at channel 2. The label is filled through the
    // model, hence the wait.
    w->handle_in1Change(3);
    EXPECT_TRUE(waitUntil([&] { return w->inputLName->text().startsWith("MIX3"); }))
        << w->inputLName->text().toStdString();
    EXPECT_TRUE(w->inputLName->isVisible());
    w->handle_in1Change(40);
    EXPECT_FALSE(w->inputLName->isVisible());
    // Output entries for the channel inserts start at 57, so 60 leads to channel 60 - 57 = 3, the
    // one named VOX4 above.
    w->handle_in3Change(60);
    EXPECT_TRUE(waitUntil([&] { return w->outputLName->text().startsWith("VOX4"); }))
        << w->outputLName->text().toStdString();
    w->handle_in4Change(0);
    EXPECT_FALSE(w->outputRName->isVisible());
}

// A console pick of another unit while "Change patch?" is open withdraws the question; the
// rack asked about keeps its patch and the window moves to the new unit after.
TEST_F(EffectUnits, AUnitChangeWithdrawsAnOpenPatchQuestion)
{
    EFFECTIEditorExtensions* w = open(9);
    const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
    // Units 0 and 1 use racks 4 and 5. Both start at 80, so a pick written to either one would
    // show up as 81.
    consoleSets(source, in1, 4, 80);
    consoleSets(source, in1, 5, 80);
    // The pop-up has to show 80 before the pick, so that choosing 81 is a change away from an
    // existing patch.
    waitUntil([&] { return w->leftInputChMenu->currentRawSelection() == 80; });
    m_prefs.set(5, 1);
    const auto [select, selectEff] = resolve("kBackupKeySelect/kKeySelectEff");
    QSignalSpy closes(w, &EFFECT::closePatchConfirmDialog);
    const int runs = w->rebindings();
    // The handler never answers the box. It only makes the console select unit 1, so the question
    // can end only by being withdrawn.
    BoxAnswerer answerer(
        [&](QMessageBox*) { m_console.sendParameterChange(select, selectEff, 0, 1); });
    CPopup* popup = w->leftInputChMenu;
    // choose() takes a position in the menu, not a raw entry, so raw 81 is converted first. The
    // call returns after the question is over.
    popup->choose(popup->positionOfRaw(81));
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_GE(closes.count(), 1);
    EXPECT_FALSE(NSPatchCommon::confirmDialogOpen());
    waitForRebindings(w, runs + 1);
    EXPECT_EQ(w->unit(), 1);
    // Leaves time for a late write to arrive before both racks are read.
    processEventsFor(50);
    EXPECT_EQ(modelValue(source, in1, 4), 80) << "the rack asked about keeps its patch";
    EXPECT_EQ(modelValue(source, in1, 5), 80) << "the new unit's rack is not patched";
}

TEST_F(EffectUnits, AMountChangeOfTheRackShownWithdrawsTheQuestion)
{
    EFFECTIEditorExtensions* w = open(3);
    w->setChannel(2);
    waitForRebindings(w, 2);
    QSignalSpy closes(w, &EFFECT::closePatchConfirmDialog);
    const auto [mount, mountType] = resolve("kRackMount/kRackMountType");
    // The window shows unit 2, which is rack channel 6. Channel 5 is the rack of unit 1 and must
    // not disturb a question.
    consoleSets(mount, mountType, 5, 1);
    EXPECT_EQ(closes.count(), 0) << "another rack";
    consoleSets(mount, mountType, 6, 1);
    EXPECT_TRUE(waitUntil([&] { return closes.count() >= 1; }));
}

// ---- tap tempo

TEST_F(EffectUnits, TapsGiveTheMeanOfTheLastThreeIntervals)
{
    EFFECTIEditorExtensions* w = open(9);
    qint64 next = -1;
    // The clock keeps a pointer to next, so each interval is set there before the click that reads
    // it.
    w->setTapClock(std::make_unique<TestTapClock>(&next));
    QSignalSpy tempos(w, &EFFECT::elapsedBPM);
    const struct {
        qint64 interval;
        int tempo; // -1: none
    } taps[] = { { -1, -1 }, { 500, 120 }, { 500, 120 }, { 400, 128 }, { 400, 138 }, { 3000, -1 },
        { 250, 240 }, { 0, -1 }, { 500, 120 } };
    // The tempo is 60000 divided by the mean interval in milliseconds, cut to an integer. For 500,
    // 500 and 400 the mean is 466.7, giving 128; the next 400 pushes out the oldest 500, and 433.3
    // gives 138. The 3000 and 0 intervals give no tempo and also clear the history: the 250 after
    // the pause gives 240 on its own, and the last 500 gives 120 and not a mean with 250.
    for (const auto& tap : taps) {
        next = tap.interval;
        const int before = int(tempos.count());
        QTest::mousePress(w->tap_tempo, Qt::LeftButton, {}, QPoint(24, 11));
        QTest::mouseRelease(w->tap_tempo, Qt::LeftButton, {}, QPoint(24, 11));
        if (tap.tempo < 0) {
            EXPECT_EQ(tempos.count(), before) << tap.interval;
        } else {
            // Fatal on purpose, because reading the last signal from an empty spy would be
            // invalid.
            ASSERT_EQ(tempos.count(), before + 1) << tap.interval;
            EXPECT_EQ(tempos.last().at(0).toInt(), tap.tempo) << tap.interval;
        }
    }
}

// ---- freeze

TEST_F(EffectUnits, FreezeButtonsSendTheFunctionMessagesOfTheUnit)
{
    EFFECTIEditorExtensions* w = open(4);
    w->setChannel(2);
    waitForRebindings(w, 2);
    processEventsFor(50);
    m_console.clearReceived();
    w->FreezeRecEvent();
    w->FreezePlayPressEvent();
    w->FreezePlayReleaseEvent();
    auto message = [](const char* name, int argument) {
        // The length is given because the header ends in a zero byte, at which a plain C string
        // would stop.
        QByteArray m("\xF0\x43\x10\x3E\x11\x00", 6);
        m.append("ModFxTrg").append(name).append(char(2)).append(char(argument)).append('\xF7');
        return m;
    };
    // Function names are padded to eight characters with underscores. Playing sends 1 on press and
    // 0 on release, while recording sends a single 1.
    const QList<QByteArray> expected
        = { message("FRZREC__", 1), message("FRZPLAY_", 1), message("FRZPLAY_", 0) };
    // Other messages may reach the console as well, so only those with the freeze module's name
    // are kept, in order of arrival.
    auto freezes = [&] {
        QList<QByteArray> found;
        for (const QByteArray& m : m_console.received())
            if (m.contains("ModFxTrg"))
                found << m;
        return found;
    };
    EXPECT_TRUE(waitUntil([&] { return freezes().size() == 3; }));
    EXPECT_EQ(freezes(), expected);
    // 6 header bytes, 8 for the module, 8 for the function, then unit, argument and end byte make
    // 25.
    for (const QByteArray& m : freezes())
        EXPECT_EQ(m.size(), 25);

    api()->MAPI_setOnline(0);
    m_console.clearReceived();
    w->FreezeRecEvent();
    processEventsFor(100);
    EXPECT_TRUE(freezes().isEmpty()) << "offline nothing leaves";
}

TEST_F(EffectUnits, TheFreezeBarIsFullOnlyAtTheRecordingsEnd)
{
    EFFECTIEditorExtensions* w = open(9);
    const auto [element, parameter] = resolve("kBackupEffect/kEffectRecTimer");
    const int maximum = api()->MAPI_getMaxValue(element, parameter, 0, nullptr);
    // Half of the maximum taken from the model must leave the bar visibly short of full.
    w->handle_FrzPrgBarChanged(maximum / 2);
    EXPECT_EQ(w->FrzprogressBar->maximum(), maximum);
    EXPECT_LT(w->FrzprogressBar->value(), w->FrzprogressBar->maximum());
    // QProgressBar ignores a value above its maximum, so the handler has to adapt the range before
    // it sets such a value.
    w->handle_FrzPrgBarChanged(0x3FFFF);
    EXPECT_EQ(w->FrzprogressBar->value(), 0x3FFFF) << "a value beyond the range still shows";
}

} // namespace
} // namespace zt4r::test
