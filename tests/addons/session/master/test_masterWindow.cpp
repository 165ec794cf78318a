// The master window over the real console model linked with the virtual console: its form on
// both frames, channel and scene stepping, the coalesced channel refresh, names of outputs,
// the link button, and its screenshots.
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "MasterIEditorExtensions.h"
#include "PluvoIMemAPI.h"
#include "PluvoIMemAPIQObject.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include "CSimpleNotifier.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

QString scaleTag()
{
    return QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
}

class MasterWindowTest : public LinkedConsole {
protected:
    // The console's model names: "-48 " and "-32 ".
    static constexpr int32_t kModelName48 = 0x2D343820;
    static constexpr int32_t kModelName32 = 0x2D333220;

    void open(bool is48 = true)
    {
        // Linked: the user works online and the console, of the frame asked for, answers.
        m_console.setValue(kBackupModelName, kModelName2, 0, is48 ? kModelName48 : kModelName32);
        api()->MAPI_setOnline(1);
        model()->companion()->keepAliveReceived();
        settle();
        ASSERT_EQ(api()->MAPI_online() & 3, 3u);
        auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
        ASSERT_NE(xtnd, nullptr);
        xtnd->MAPI_setModelVariant(is48);
        ASSERT_EQ(xtnd->MAPI_is48ChannelModel(nullptr), is48);
        m_window = new MasterIEditorExtensions(nullptr);
        m_window->setMemAPI(api());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
        QCoreApplication::sendPostedEvents();
    }
    ~MasterWindowTest() override { delete m_window.data(); }

    int modelValue(short element, short parameter, short channel)
    {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
    void selectChannel(int ch)
    {
        m_window->channelProxy()->setValue(ch);
        QCoreApplication::sendPostedEvents();
        m_window->perform_channelChange();
    }
    void shoot(const QString& state)
    {
        const QImage image = m_window->grab().toImage();
        const qreal ratio = qApp->devicePixelRatio();
        EXPECT_EQ(image.size(), QSize(qRound(140 * ratio), qRound(450 * ratio)));
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 5)
            for (int x = 0; x < image.width(); x += 5)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << state.toStdString();
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        EXPECT_TRUE(image.save(
            QStringLiteral(ZT4R_SCREENSHOT_DIR "/master_%1_%2.png").arg(state, scaleTag())));
    }

    QPointer<MasterIEditorExtensions> m_window;
};

class MasterFormChecks : public LinkedConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(MasterFormChecks, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_MASTER_IMAGES);
    // The scene number's display reaches one pixel into the scene name's.
    options.sharing = { { "NameEditLabel", "ch_name" }, { "scene_label", "scene_name" } };
    const QStringList problems
        = formProblems([] { return new MasterIEditorExtensions(nullptr); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, MasterFormChecks, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "On48" : "On32"); });

TEST_F(MasterWindowTest, TheRangesAreInclusiveAndWrap)
{
    open();
    EXPECT_EQ(m_window->channelProxy()->minimum(), 0);
    // 0-83 as far as the console's selected channel goes (it ends at 82, mono).
    EXPECT_EQ(m_window->channelProxy()->maximum(),
        qMin(83, api()->MAPI_getMaxValue(kBackupKeySelect, kKeySelectSelCh, 0, nullptr)));
    EXPECT_EQ(m_window->sceneProxy()->minimum(), 0);
    EXPECT_EQ(m_window->sceneProxy()->maximum(), 301);
    EXPECT_EQ(m_window->size(), QSize(140, 450));
    EXPECT_EQ(m_window->windowTitle(), "  Master");
}

TEST_F(MasterWindowTest, StepsThroughScenesWithWrapAndCtrlClickReturnsToTheAnchor)
{
    open();
    m_window->sceneProxy()->setValue(0);
    QTest::mouseClick(m_window->scene_prev_btn, Qt::LeftButton);
    EXPECT_EQ(m_window->sceneProxy()->getValue(), 301);
    EXPECT_EQ(m_window->scene_label->text(), " Ud ");
    EXPECT_TRUE(m_window->scene_label->isBlinking());
    EXPECT_EQ(modelValue(kBackupLibrary, kLibLast, 0), m_window->anchorScene())
        << "stepping writes nothing";
    QTest::mouseClick(m_window->scene_next_btn, Qt::LeftButton);
    EXPECT_EQ(m_window->sceneProxy()->getValue(), 0);
    EXPECT_EQ(m_window->scene_label->text(), " 000 ");
    QTest::mouseClick(m_window->scene_next_btn, Qt::LeftButton);
    QTest::mouseClick(m_window->scene_next_btn, Qt::LeftButton);
    EXPECT_EQ(m_window->scene_label->text(), " 002 ");
    // Ctrl held: the press goes to the window's filter and not to the button.
    QTest::mouseClick(m_window->scene_next_btn, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(m_window->scene_label->isBlinking());
    EXPECT_EQ(m_window->sceneProxy()->getValue(), 0);
    EXPECT_EQ(m_window->scene_label->text(), " 000 ");
}

TEST_F(MasterWindowTest, StepsThroughChannelsWithWrapAndWritesTheSelectedChannel)
{
    open();
    selectChannel(0);
    QTest::mouseClick(m_window->ch_prev_btn, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    const int last = api()->MAPI_getMaxValue(kBackupKeySelect, kKeySelectSelCh, 0, nullptr);
    EXPECT_EQ(m_window->channelProxy()->getValue(), last);
    EXPECT_EQ(modelValue(kBackupKeySelect, kKeySelectSelCh, 0), last);
    QTest::mouseClick(m_window->ch_next_btn, Qt::LeftButton);
    EXPECT_EQ(modelValue(kBackupKeySelect, kKeySelectSelCh, 0), 0);
}

// The pop-up names the console's selected channel as soon as the window opens, and again in a
// window opened anew, before any change.
TEST_F(MasterWindowTest, TheChannelPopUpNamesTheSelectedChannelFromTheStart)
{
    api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, 60, 0, 0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "opened" : "opened again");
        open();
        CPopup* popup = m_window->channelSelectPopup;
        EXPECT_EQ(popup->currentRawSelection(), 60);
        EXPECT_FALSE(m_window->ch_label->text().isEmpty());
        EXPECT_EQ(popup->entryText(popup->currentSelection()), m_window->ch_label->text());
        delete m_window.data();
    }
}

TEST_F(MasterWindowTest, ABurstOfChannelChangesRefreshesOnce)
{
    open();
    const int before = m_window->channelRefreshes();
    for (int i = 0; i < 20; ++i)
        m_window->handle_channelChanged(i);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->channelRefreshes(), before + 1);
}

struct NameCase {
    const char* name;
    int channel;
    short element;
    short index;
    bool output;
};

class MasterChannelNames : public MasterWindowTest,
                           public ::testing::WithParamInterface<NameCase> { };

// The name shown and edited is the channel's own, outputs included.
TEST_P(MasterChannelNames, TheSelectedChannelShowsAndEditsItsOwnName)
{
    const NameCase& c = GetParam();
    open();
    // "AB" "CD" then "EF" "GH": most significant byte first.
    api()->MAPI_setValue(c.element, 0, c.index, 0x41424344, 0, 0);
    api()->MAPI_setValue(c.element, 1, c.index, 0x45464748, 0, 0);
    selectChannel(c.channel);
    EXPECT_EQ(m_window->NameEditLabel->text(), "ABCDEFGH");
    EXPECT_EQ(m_window->ch_name->palette().color(m_window->ch_name->backgroundRole()),
        c.output ? QColor(178, 86, 3) : QColor(20, 64, 112));
    EXPECT_EQ(m_window->ch_icon_popup->currentImage() % 2, c.output ? 1 : 0);

    // A name typed lands in that channel's name.
    m_window->ch_name->focusIn();
    m_window->ch_name->setText(QStringLiteral("NEWNAME1"));
    QTest::keyClick(m_window->ch_name, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(quint32(modelValue(c.element, 0, c.index)), 0x4E45574Eu) << "NEWN";
}

INSTANTIATE_TEST_SUITE_P(Channels, MasterChannelNames,
    ::testing::Values(NameCase { "Ch1", 0, kNameInputChannel, 0, false },
        NameCase { "Mix1", 56, kNameMixModule, 0, true },
        NameCase { "Mix5", 60, kNameMixModule, 4, true },
        NameCase { "Mix9", 64, kNameMixModule, 8, true },
        NameCase { "Matrix1", 72, kNameMatrixModule, 0, true }),
    [](const auto& info) { return std::string(info.param.name); });

// With the confirmations on, store and recall ask first; No (also Enter and Escape) stops.
TEST_F(MasterWindowTest, StoreAndRecallAskWhenThePreferencesSaySo)
{
    ScriptedDialogs dialogs;
    m_prefs.set(6, true);
    m_prefs.set(7, true);
    open();
    m_window->sceneProxy()->setValue(5);
    m_window->doStoreScene();
    m_window->doRecallScene();
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Store to Scene Memory #005?");
    EXPECT_EQ(messages[1].text, "Recall from Scene Memory #005?");
    for (const auto& m : messages) {
        EXPECT_EQ(m.caption, "Confirmation");
        EXPECT_EQ(m.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(m.defaultButton, QMessageBox::No);
        EXPECT_EQ(m.escapeButton, QMessageBox::No);
    }
    // Store hidden for a read-only scene (scene 0 holds the initial data).
    m_window->handle_sceneSelected(0);
    EXPECT_TRUE(m_window->scene_store_btn->isHidden());
}

TEST_F(MasterWindowTest, The32ChannelFrameHidesTheThirdInputLayer)
{
    open(false);
    EXPECT_TRUE(m_window->ch33_48_btn->isHidden());
    EXPECT_EQ(m_window->nvkeyFrame->property("paletteBackgroundPixmap").toString(),
        "zt4r_mstr_control_bak_32.png");
    shoot(QStringLiteral("linked_32"));
}

TEST_F(MasterWindowTest, TheLinkButtonSwitchesBetweenOnlineAndOfflineEdit)
{
    open();
    EXPECT_TRUE(m_window->online_offline_btn->isOn());
    EXPECT_TRUE(m_window->resync_btn->isEnabled());
    shoot(QStringLiteral("linked_48"));
    QTest::mouseClick(m_window->online_offline_btn, Qt::LeftButton);
    EXPECT_EQ(api()->MAPI_online() & 3, 2u);
    EXPECT_FALSE(m_window->online_offline_btn->isOn());
    shoot(QStringLiteral("offline_48"));
    QTest::mouseClick(m_window->online_offline_btn, Qt::LeftButton);
    EXPECT_EQ(api()->MAPI_online() & 3, 3u);
}

// The widgets ask for the console's fonts at their sizes; where a family is not installed the
// fallback shows at that size, and the texts still fit.
TEST_F(MasterWindowTest, TheWidgetsAskForTheirFontsAndTheirTextsFit)
{
    open();
    const int windowPoints = m_window->font().pointSize();
    const struct {
        const char* widget;
        const char* family;
        int points; // 0: the window's size
    } fonts[] = {
        { "channelSelectPopup", "Tarvik Dot Font 1", 8 },
        { "ch_label", "Tarvik Big Font", 0 },
        { "NameEditLabel", "Tarvik Dot Font 3", 8 },
        { "ch_name", "Tarvik Dot Font 3", 8 },
        { "scene_label", "Tarvik Big Font", 15 },
        { "scene_name", "Tarvik Dot Font 1", 8 },
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.widget);
        auto* widget = m_window->findChild<QWidget*>(QLatin1String(f.widget));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->font().family(), QLatin1String(f.family));
        const int points = f.points ? f.points : windowPoints;
        EXPECT_EQ(widget->font().pointSize(), points);
        EXPECT_EQ(QFontInfo(widget->font()).pointSize(), points) << "the shown font's size";
    }
    for (const int scene : { 0, 123, 300 }) {
        m_window->handle_sceneSelected(scene);
        const QString text = m_window->scene_label->text();
        EXPECT_LE(QFontMetrics(m_window->scene_label->font()).horizontalAdvance(text),
            m_window->scene_label->width())
            << text.toStdString();
    }
}

// The scene's edit lamp: dark while the scene is as stored, lit with an E once something is
// edited; a session saved clean and opened again shows it dark.
TEST_F(MasterWindowTest, TheEditLampLightsOnAnEditAndStaysDarkForASessionSavedClean)
{
    open();
    QObject* scene = nullptr;
    ASSERT_EQ(api()->MAPI_libraryInfo(0, 5, &scene, nullptr, false, 0), S_OK);
    // The lamp's state once the model's sweep has told the window.
    const auto lampIs = [&](int state) {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents();
            return m_window->scene_edit_state->state() == state;
        });
    };
    // The lamp's face inside its edge: lit yellow or dark.
    const auto lit = [&] {
        const QImage face = m_window->scene_edit_state->grab().toImage();
        const QColor c = face.pixelColor(QPoint(1, 1) * face.devicePixelRatio());
        return c.red() > 150 && c.green() > 150 && c.blue() < 120;
    };
    scene->setProperty("lib_store", 1);
    settle();
    EXPECT_TRUE(lampIs(1)) << "as stored";
    EXPECT_FALSE(lit());
    shoot(QStringLiteral("scene_clean"));
    api()->MAPI_setValue(kInputFader, kFader, 3, 600, 2047, 1);
    EXPECT_TRUE(lampIs(0)) << "edited";
    EXPECT_TRUE(lit());
    shoot(QStringLiteral("scene_edited"));
    scene->setProperty("lib_store", 1);
    settleWithConsole();
    ASSERT_TRUE(lampIs(1));

    // Saved and opened again.
    QByteArray document;
    {
        QDataStream out(&document, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        ASSERT_EQ(model()->companion()->DSL_writeDocument(out, 0), S_OK);
    }
    api()->MAPI_setValue(kInputFader, kFader, 3, 100, 2047, 1);
    ASSERT_TRUE(lampIs(0));
    // The console's own reports of the edit come in before the load, not over the loaded file.
    settleWithConsole();
    QDataStream in(document);
    in.setVersion(QDataStream::Qt_3_3);
    // As a load reads it: the memory made new (the windows closed), then the file.
    model()->companion()->DSL_beforeLoad(0);
    ASSERT_EQ(model()->companion()->DSL_readDocument(in, 0), S_OK);
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, 3, 0, nullptr), 600);
    for (short library : { 0, 1, 2, 10 })
        EXPECT_EQ(api()->MAPI_getValue(kBackupLibrary, 2, library, 0, nullptr), 0) << library;
    // The load closes the windows; the layout's master window opens again.
    delete m_window.data();
    m_window = new MasterIEditorExtensions(nullptr);
    m_window->setMemAPI(api());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    EXPECT_TRUE(lampIs(1)) << "opened again";
}

} // namespace
