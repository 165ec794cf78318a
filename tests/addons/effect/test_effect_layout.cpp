// The effect editor's rebinding over the real model: what each position of an effect type
// shows and edits, the type list and its picks, the coalescing of requests, the add-on page,
// keys and the screenshots.
#include "CDial.h"
#include "CPopup.h"
#include "EffectTestSupport.h"
#include "Screenshots.h"
#include "StateDisplayWidget.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPixmap>
#include <QTest>

namespace zt4r::test {
namespace {

class EffectLayout : public EffectTest {
protected:
    IMemAPIxtnd* xtnd() const { return dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr)); }
    // What the model says of a position of the unit's type.
    struct Info {
        bool ok;
        bool shown;
        int half;
        int parameter;
        QString name;
    };
    Info info(int unit, int position) const
    {
        Info i {};
        unsigned int pos = unsigned(position);
        unsigned short element = 127;
        auto parameter = static_cast<unsigned short>(position + 11);
        unsigned char disabled = 1;
        i.ok = xtnd()->MAPI_rackEffectInfo(
                   &i.half, &pos, &i.name, &element, &parameter, unit, &disabled)
            == S_OK;
        i.shown = disabled == 0;
        i.parameter = parameter;
        return i;
    }
    static QStringList typeEntries(CPopup* popup)
    {
        QStringList raws;
        for (const CPopup::Entry& e : popup->entries())
            raws << QString::number(e.raw);
        return raws;
    }
};

// Rows of three effect types of the console's table: the dials follow the model's layout.
class EffectTypeLayout : public EffectLayout, public ::testing::WithParamInterface<int> { };

TEST_P(EffectTypeLayout, DialsShowTheTypesPositionsAndEditTheirParameters)
{
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, GetParam());
    int shownDials = 0;
    int pairs = 0;
    for (int p = 0; p < EFFECT::kGenericDials; ++p) {
        const Info i = info(0, p);
        auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(p + 1));
        auto* name = child<QLabel>(w, QStringLiteral("parm_name_%1").arg(p + 1));
        auto* value = child<QLabel>(w, QStringLiteral("parm_disp_%1").arg(p + 1));
        EXPECT_EQ(dial->isVisible(), i.shown) << p;
        EXPECT_EQ(name->isVisible(), i.shown) << p;
        EXPECT_EQ(value->isVisible(), i.shown) << p;
        shownDials += i.shown ? 1 : 0;
        if (i.ok) {
            EXPECT_EQ(dial->namedAddress(),
                QStringLiteral("FEkEffect/kEffectParam%1").arg(i.parameter - 10))
                << p;
            EXPECT_EQ(dial->parameter, i.parameter) << p;
            EXPECT_EQ(dial->channel, 0);
            EXPECT_EQ(name->text(), i.name) << p;
            EXPECT_EQ(dial->CValueControl::tableId(), i.half == -1 ? 4096 : 0) << p;
            pairs += i.half == -1 ? 1 : 0;
            // A value that is a picture shows no text, never the picture's name.
            const QString text = dial->currentText();
            if (i.shown) {
                EXPECT_EQ(value->text(), text.endsWith(".png") ? QString() : text) << p;
            }
        } else {
            EXPECT_TRUE(dial->namedAddress().isEmpty()) << "an unmapped dial is unbound " << p;
        }
    }
    EXPECT_GT(shownDials, 0);
    EXPECT_EQ(w->effectImageDisplay->state(), GetParam()) << "the type's own picture";
    QString io;
    xtnd()->MAPI_effectIOText(&io, GetParam());
    EXPECT_EQ(w->effect_ioType->text(), io);
    // The groups shared by several positions end with their last position.
    EXPECT_EQ(w->dial_group_plyRec->isVisible(), info(0, 71).shown);
    EXPECT_EQ(w->dial_group_solo->isVisible(), info(0, 83).shown);
    EXPECT_EQ(w->dial_group_GR->isVisible(), info(0, 84).shown);
    EXPECT_EQ(w->dial_group_tempo->isVisible(), info(0, 66).shown);
    EXPECT_TRUE(w->dial_group_mix_balance->isVisible());
}

// Reverb hall, stereo delay (pairs of positions), freeze and the last row.
INSTANTIATE_TEST_SUITE_P(Types, EffectTypeLayout, ::testing::Values(0, 8, 41, 67));

// ---- values shown as pictures

class EffectPictures : public EffectLayout {
protected:
    // The picture position p's value label shows once its dial was turned to value; null when
    // it shows none (or text).
    QImage pictureAt(EFFECTIEditorExtensions* w, int p, int value)
    {
        auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(p + 1));
        dial->setValue(value);
        EXPECT_TRUE(waitUntil([&] { return modelValue(127, dial->parameter, 0) == value; }))
            << p << " " << value;
        EXPECT_EQ(dial->value(), value);
        return shownPicture(w, p);
    }
    static QImage shownPicture(EFFECTIEditorExtensions* w, int p)
    {
        auto* label = child<QLabel>(w, QStringLiteral("parm_disp_%1").arg(p + 1));
        if (!label->text().isEmpty() || label->pixmap().isNull())
            return QImage();
        EXPECT_EQ(label->pixmap().deviceIndependentSize().toSize(), label->size()) << p;
        return label->pixmap().toImage();
    }
};

struct PictureCase {
    const char* what;
    int row; // the effect type
    int position;
    int first, second; // two values, which look different
};

class EffectPictureCases : public EffectPictures,
                           public ::testing::WithParamInterface<PictureCase> { };

// Each parameter whose value the model names as a picture shows a picture, one per value.
TEST_P(EffectPictureCases, ShowAPicturePerValue)
{
    const PictureCase& c = GetParam();
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, c.row);
    ASSERT_TRUE(w->findChild<CDial*>(QStringLiteral("dial_group_%1").arg(c.position + 1))
                    ->currentText()
                    .endsWith(".png"));
    const QImage first = pictureAt(w, c.position, c.first);
    const QImage second = pictureAt(w, c.position, c.second);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_GT(distinctColours(first, 1), 2) << "a picture, not a blank field";
    EXPECT_GT(distinctColours(second, 1), 2);
    EXPECT_NE(first, second);
}

INSTANTIATE_TEST_SUITE_P(Parameters, EffectPictureCases,
    ::testing::Values(PictureCase { "MonoDelayNote", 7, 6, 9, 6 },
        PictureCase { "StereoDelayNoteL", 8, 14, 9, 0 },
        PictureCase { "StereoDelayNoteR", 8, 15, 12, 14 },
        PictureCase { "ModDelayDelayNote", 9, 14, 1, 2 },
        PictureCase { "ModDelayModNote", 9, 15, 3, 5 },
        PictureCase { "DelayLcrNoteC", 10, 13, 10, 11 },
        PictureCase { "DelayLcrNoteFb", 10, 15, 13, 8 },
        PictureCase { "EchoNoteFbR", 11, 15, 4, 7 }, PictureCase { "ChorusNote", 12, 7, 0, 12 },
        PictureCase { "DualPitchNote2", 19, 23, 5, 3 },
        PictureCase { "RingModFmNote", 21, 7, 6, 11 },
        PictureCase { "RevChorusNote", 28, 15, 7, 10 },
        PictureCase { "DelayErNoteR", 35, 22, 9, 11 },
        PictureCase { "DistDelayDelayNote", 39, 6, 2, 4 },
        // The freeze's [SAMPLE] positions: START and LOOP counted in samples.
        PictureCase { "FreezeStartSample", 41, 13, 1000, 0 },
        PictureCase { "FreezeEndSample", 41, 14, 500, 131000 }),
    [](const auto& info) { return std::string(info.param.what); });

// A note looks the same whether a time or a rate follows it: DLY.NOTE and MOD.NOTE of the
// distortion and delay count their notes from different starts.
TEST_F(EffectPictures, ANoteLooksTheSameForATimeAndARate)
{
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, 39);
    const QImage quarterTime = pictureAt(w, 6, 9);
    const QImage quarterRate = pictureAt(w, 7, 7);
    ASSERT_FALSE(quarterTime.isNull());
    EXPECT_EQ(quarterTime, quarterRate);
    EXPECT_NE(pictureAt(w, 6, 6), quarterRate) << "an eighth is no quarter";
    // Whoever asks the model for a value's picture gets it too.
    QString name;
    QPixmap picture;
    api()->MAPI_valueToText(0, 0, &name, &picture, 0, 0, 127, short(info(0, 6).parameter));
    EXPECT_TRUE(name.endsWith(".png")) << name.toStdString();
    EXPECT_FALSE(picture.isNull());
}

// Whatever the model names as a picture, on every effect type, is shown as one.
TEST_F(EffectPictures, EveryPictureTheModelNamesIsShown)
{
    EFFECTIEditorExtensions* w = open(9);
    QStringList missing;
    int pictures = 0;
    for (int row = 0; row < 68; ++row) {
        if (libraryEntryOf(row) < 0)
            continue;
        loadType(w, 0, row);
        for (int p = 0; p < EFFECT::kGenericDials; ++p) {
            auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(p + 1));
            if (!dial->isVisible() || !dial->currentText().endsWith(".png"))
                continue;
            ++pictures;
            if (shownPicture(w, p).isNull())
                missing << QStringLiteral("type %1 position %2 (%3)")
                               .arg(row)
                               .arg(p)
                               .arg(dial->currentText());
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(missing, QStringList());
}

// FREEZE: each [SAMPLE] dial edits the point it shows in samples (START, END, LOOP): a drag
// sets that point, the console receives it, and editor and console agree afterwards.
struct SampleDial {
    const char* label;
    int position; // of the [SAMPLE] dial
    int point; // kEffectParam number of the point it shows
};

class FreezeSamples : public EffectLayout, public ::testing::WithParamInterface<SampleDial> { };

TEST_P(FreezeSamples, ADragSetsThePointItShowsAtTheConsole)
{
    const SampleDial& d = GetParam();
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, 41);
    const short point = short(10 + d.point);
    // START, END and LOOP (kEffectParam6, 7, 8); the loop point lies between the other two.
    consoleSets(127, 16, 0, 20000);
    consoleSets(127, 17, 0, 80000);
    consoleSets(127, 18, 0, 40000);
    auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(d.position + 1));
    ASSERT_TRUE(dial->isVisible());
    EXPECT_EQ(dial->parameter, point) << "bound to the point it shows";
    const int before = modelValue(127, point, 0);
    m_console.clearReceived();
    const QPoint middle = dial->rect().center();
    QTest::mousePress(dial, Qt::LeftButton, {}, middle);
    QTest::mouseMove(dial, middle - QPoint(0, 4));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, middle - QPoint(0, 4));
    settle();
    const int after = modelValue(127, point, 0);
    EXPECT_GT(after, before) << "the point moved up";
    EXPECT_TRUE(waitUntil([&] { return m_console.value(127, point, 0) == after; }))
        << "the console has " << m_console.value(127, point, 0) << ", the editor " << after;
    for (int p : { 6, 7, 8 }) {
        EXPECT_EQ(modelValue(127, short(10 + p), 0), m_console.value(127, 10 + p, 0))
            << "kEffectParam" << p << " agrees";
    }
}

INSTANTIATE_TEST_SUITE_P(Points, FreezeSamples,
    ::testing::Values(
        SampleDial { "Start", 13, 6 }, SampleDial { "End", 14, 7 }, SampleDial { "Loop", 15, 8 }),
    [](const ::testing::TestParamInfo<SampleDial>& info) { return std::string(info.param.label); });

TEST_F(EffectLayout, TheTypeListOfUnitsOneAndThreeLacksTheirMissingTypes)
{
    EFFECTIEditorExtensions* w = open(1);
    for (int u = 0; u < 4; ++u) {
        const int before = w->rebindings();
        w->setChannel(u);
        if (u > 0)
            waitForRebindings(w, before + 1);
        const QStringList raws = typeEntries(w->effect_type);
        ASSERT_FALSE(raws.isEmpty());
        for (int gone = 48; gone <= 53; ++gone)
            EXPECT_FALSE(raws.contains(QString::number(gone))) << u << " " << gone;
        const bool odd = u == 1 || u == 3;
        EXPECT_EQ(raws.contains("18"), !odd) << u;
        EXPECT_EQ(raws.contains("41"), !odd) << u;
        EXPECT_TRUE(raws.contains("47"));
    }
}

TEST_F(EffectLayout, PickingTheRunningTypeRebindsWithoutRecallAnotherRecalls)
{
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, 0);
    // A changed parameter of the running type stays when the same type is picked again.
    const auto [effect, param3] = resolve("kEffect/kEffectParam3");
    consoleSets(effect, param3, 0, 5);
    int typeId = 0;
    xtnd()->MAPI_effectTypeFromName(nullptr, &typeId, nullptr);
    CPopup* popup = w->effect_type;
    ASSERT_EQ(popup->currentRawSelection(), typeId);
    int runs = w->rebindings();
    popup->choose(popup->positionOfRaw(typeId));
    waitForRebindings(w, runs + 1);
    EXPECT_EQ(modelValue(effect, param3, 0), 5);

    // Another type: its preset is recalled, reaches the console and lays the dials out anew.
    const int entry = libraryEntryOf(8);
    ASSERT_GT(entry, 0);
    m_console.clearReceived();
    runs = w->rebindings();
    popup->choose(popup->positionOfRaw(entry - 1));
    EXPECT_TRUE(waitUntil([&] { return modelValue(127, 10, 0) == 8; }));
    waitForRebindings(w, runs + 1);
    EXPECT_EQ(w->effectImageDisplay->state(), 8);
    int stereoDelay = 8;
    xtnd()->MAPI_effectTypeFromName(nullptr, &stereoDelay, nullptr);
    EXPECT_EQ(popup->currentRawSelection(), stereoDelay);
    // The recall leaves as the console's library recall function.
    const QByteArray recall("LibRcl__EFFECT__");
    EXPECT_TRUE(waitUntil([&] {
        for (const QByteArray& m : m_console.received())
            if (m.contains(recall))
                return true;
        return false;
    })) << "the recall reaches the console";
}

TEST_F(EffectLayout, RequestsWithinTheDelayGiveOneRebinding)
{
    EFFECTIEditorExtensions* w = open(9);
    const int runs = w->rebindings();
    w->updateUnitChange(-1);
    w->updateUnitChange(-1);
    w->updateUnitChange(-1);
    EXPECT_EQ(w->pendingRebindings(), 3);
    waitForRebindings(w, runs + 1);
    processEventsFor(250);
    EXPECT_EQ(w->rebindings(), runs + 1);

    // A request made while a rebinding runs gives one more.
    bool asked = false;
    QObject::connect(w->effect_type, &CPopup::dynamicListCreated, w, [&] {
        if (!asked) {
            asked = true;
            w->updateUnitChange(-1);
        }
    });
    w->updateUnitChange(-1);
    waitForRebindings(w, runs + 3);
    processEventsFor(250);
    EXPECT_EQ(w->rebindings(), runs + 3);
}

TEST_F(EffectLayout, WithoutADedicatedEditorTheAddOnPageCannotBeChosen)
{
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, 58);
    EXPECT_FALSE(w->page_button->isOn());
    EXPECT_FALSE(w->page_button->isEnabled());
    EXPECT_EQ(w->pageStack->visibleId(), 0);
}

// ---- resets

struct ResetCase {
    const char* what;
    int row; // the effect type
    int position;
    const char* text; // the default shown
};

void PrintTo(const ResetCase& c, std::ostream* out)
{
    *out << c.what;
}

class EffectDialResets : public EffectLayout, public ::testing::WithParamInterface<ResetCase> { };

// A Ctrl-click on a dial sets its parameter to the default of the unit's type, the value the
// type's factory preset holds, and its label shows it.
TEST_P(EffectDialResets, ACtrlClickTakesTheTypesDefault)
{
    const ResetCase& c = GetParam();
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, c.row);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(c.position + 1));
    auto* label = child<QLabel>(w, QStringLiteral("parm_disp_%1").arg(c.position + 1));
    const short parameter = dial->parameter;
    const int preset = modelValue(127, parameter, 0);
    EXPECT_EQ(label->text().simplified(), QLatin1String(c.text)) << "as recalled";
    consoleSets(127, parameter, 0, preset + 7);
    ASSERT_TRUE(waitUntil([&] { return label->text().simplified() != QLatin1String(c.text); }));
    QTest::mouseClick(dial, Qt::LeftButton, Qt::ControlModifier, QPoint(15, 15));
    EXPECT_TRUE(waitUntil([&] { return modelValue(127, parameter, 0) == preset; }));
    EXPECT_TRUE(waitUntil([&] { return label->text().simplified() == QLatin1String(c.text); }))
        << label->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, EffectDialResets,
    ::testing::Values(ResetCase { "StereoDelayFeedback", 8, 2, "0 %" },
        ResetCase { "EchoCrossFeedback", 11, 6, "0 %" },
        ResetCase { "ChorusEqGain", 12, 12, "0.0dB" },
        ResetCase { "MonoDelayTime", 7, 0, "350.0ms" }),
    [](const auto& info) { return std::string(info.param.what); });

// ---- keys

class EffectKeys : public EffectLayout { };

TEST_F(EffectKeys, AClickedDialTakesTheArrowsAndPages)
{
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    CDial* dial = w->dial_group_1;
    const short parameter = dial->parameter;
    consoleSets(127, parameter, 0, 10);
    QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(15, 15));
    EXPECT_TRUE(dial->hasFocus());
    QTest::keyClick(dial, Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return modelValue(127, parameter, 0) == 11; }));
    QTest::keyClick(dial, Qt::Key_Down);
    QTest::keyClick(dial, Qt::Key_Down);
    EXPECT_TRUE(waitUntil([&] { return modelValue(127, parameter, 0) == 9; }));
    QTest::keyClick(dial, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] {
        return modelValue(127, parameter, 0) == api()->MAPI_getMinValue(127, parameter, 0, nullptr);
    }));
    QTest::keyClick(dial, Qt::Key_End);
    EXPECT_TRUE(waitUntil([&] {
        return modelValue(127, parameter, 0) == api()->MAPI_getMaxValue(127, parameter, 0, nullptr);
    }));
    EXPECT_EQ(w->parm_disp_1->text(), dial->currentText());
}

TEST_F(EffectKeys, TheTypeListTakesArrowsEnterAndEsc)
{
    EFFECTIEditorExtensions* w = open(9);
    loadType(w, 0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    CPopup* popup = w->effect_type;
    popup->dynamicPopup();
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    QTest::keyClick(popup->openList(), Qt::Key_Right);
    QTest::keyClick(popup->openList(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return popup->openList() == nullptr; }));
    processEventsFor(150);
    EXPECT_EQ(modelValue(127, 10, 0), 0);

    const int runs = w->rebindings();
    popup->dynamicPopup();
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    QTest::keyClick(popup->openList(), Qt::Key_Right);
    QTest::keyClick(popup->openList(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return modelValue(127, 10, 0) != 0; }));
    waitForRebindings(w, runs + 1);
    EXPECT_NE(w->effectImageDisplay->state(), 0);
}

// ---- screenshots

class EffectScreens : public EffectLayout { };

TEST_F(EffectScreens, TypesBypassAndFreeze)
{
    EFFECTIEditorExtensions* w = open(9);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QSize size(836, 468);
    loadType(w, 0, 0);
    shoot(*w, QStringLiteral("hall"), size);
    loadType(w, 0, 8);
    // NOTE L a dotted eighth, NOTE R a quarter: values shown as pictures.
    for (const auto& [position, note] : { std::pair { 14, 8 }, std::pair { 15, 9 } }) {
        auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(position + 1));
        dial->setValue(note);
        EXPECT_TRUE(waitUntil([&] { return modelValue(127, dial->parameter, 0) == note; }));
    }
    shoot(*w, QStringLiteral("stereodelay"), size);
    loadType(w, 0, 10);
    for (int position = 12; position <= 15; ++position) {
        auto* dial = child<CDial>(w, QStringLiteral("dial_group_%1").arg(position + 1));
        dial->setValue(1 + 4 * (position - 12));
    }
    processEventsFor(100);
    shoot(*w, QStringLiteral("delaylcr"), size);
    const auto [effect, bypass] = resolve("kEffect/kEffectBypass");
    consoleSets(effect, bypass, 0, 1);
    EXPECT_TRUE(w->bypass->isOn());
    shoot(*w, QStringLiteral("bypassed"), size);
    consoleSets(effect, bypass, 0, 0);
    loadType(w, 0, 41);
    EXPECT_TRUE(w->dial_group_plyRec->isVisible());
    child<CDial>(w, QStringLiteral("dial_group_14"))->setValue(44100);
    processEventsFor(100);
    shoot(*w, QStringLiteral("freeze"), size);
}

} // namespace
} // namespace zt4r::test
