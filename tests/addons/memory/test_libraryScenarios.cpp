// Store and recall from the library window with the real model and the virtual console: an
// input EQ stored into entry 45, changed and recalled comes back, the console told to recall
// its entry; a preset refuses a store with the model's text and the console hears nothing.
#include "LibraryTestSupport.h"
#include "mem_desc_names.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

constexpr short kChannel = 3;
constexpr int kEntry = 45;
const short kEqParameters[] = { kEQ1F, kEQ1G, kEQ2G, kEQ3G };

class LibraryScenarios : public LibraryTest {
protected:
    // The link up: a store goes to a console that answers and waits for its answer.
    LibraryScenarios()
    {
        api()->MAPI_setOnline(3);
        settle();
    }
    int eq(short parameter) const
    {
        return api()->MAPI_getValue(kInputEQ, parameter, kChannel, 0, nullptr);
    }
    void setEq(short parameter, int value)
    {
        api()->MAPI_setValue(kInputEQ, parameter, kChannel, value, 2047, 1);
    }
    // The values a window edit would leave: an eighth and five eighths of each range.
    int valueAt(short parameter, int eighths) const
    {
        const int lo = api()->MAPI_getMinValue(kInputEQ, parameter, kChannel, nullptr);
        const int hi = api()->MAPI_getMaxValue(kInputEQ, parameter, kChannel, nullptr);
        return lo + (hi - lo) * eighths / 8;
    }
    // The input channel chosen as the console's selected channel.
    void selectInput(short channel)
    {
        const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
        api()->MAPI_setValue(kBackupKeySelect, kKeySelectSelCh, 0, channel, marks, 0);
        api()->MAPI_setValue(kBackupKeySelect, kKeySelectIn, 0, channel, marks, 0);
        settle();
    }
    // The library functions the console received, as "name block arguments...".
    QStringList functionsReceived() const
    {
        QStringList out;
        for (const QByteArray& m : m_console.received(ConsoleSysEx::Kind::Function)) {
            const auto t = ConsoleSysEx::recognise(m.constData(), int(m.size()), false, 0);
            ConsoleSysEx::TFunctionMessage f;
            if (!ConsoleSysEx::readFunction(t, ConsoleSysEx::Direction::Out, &f))
                continue;
            QString text
                = QStringLiteral("%1 %2").arg(QLatin1String(f.first), QLatin1String(f.second));
            for (int i = 0; i < f.argCount; ++i)
                text += QStringLiteral(" %1").arg(f.args[i]);
            out << text;
        }
        return out;
    }
    // The console list takes the focus and one row is selected, as a click leaves it.
    void chooseConsoleRow(LibTemplateExtensions* w, int entry)
    {
        w->cListInternal->clearSelection();
        rowOf(w->cListInternal, entry)->setSelected(true);
        w->cListInternal->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->cListInternal->hasFocus(); }));
    }
};

TEST_F(LibraryScenarios, AnInputEqStoredChangedAndRecalledComesBack)
{
    selectInput(kChannel);
    for (short p : kEqParameters)
        setEq(p, valueAt(p, 1));
    settle();
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    w->cListInternal->setQuestion([](const QString&) { return true; });
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_FALSE(rowOf(w->cListInternal, kEntry)->isValid());

    m_console.clearReceived();
    chooseConsoleRow(w, kEntry);
    w->MainStoreEvent();
    ASSERT_TRUE(m_console.waitIdle());
    settle();
    EXPECT_TRUE(rowOf(w->cListInternal, kEntry)->isValid());
    EXPECT_EQ(functionsReceived(), QStringList({ "LibStr__ INEQ____ 45 3" }));

    for (short p : kEqParameters)
        setEq(p, valueAt(p, 5));
    settle();
    m_console.clearReceived();
    chooseConsoleRow(w, kEntry);
    w->MainRecallEvent();
    ASSERT_TRUE(m_console.waitIdle());
    settle();
    for (short p : kEqParameters)
        EXPECT_EQ(eq(p), valueAt(p, 1)) << p;
    // The console recalls its own entry: it is told the library, entry and channel once.
    EXPECT_EQ(functionsReceived(), QStringList({ "LibRcl__ INEQ____ 45 3" }));
}

TEST_F(LibraryScenarios, APresetRefusesAStoreWithTheModelsText)
{
    selectInput(kChannel);
    LibTemplateExtensions* w = open(5);
    ASSERT_NE(w, nullptr);
    w->cListInternal->setQuestion([](const QString&) { return true; });
    w->show();
    QApplication::setActiveWindow(w);
    CBaseListItem* preset = rowOf(w->cListInternal, 1);
    ASSERT_NE(preset, nullptr);
    const QByteArray before = bytesOf(preset);
    // The STORE button stays off for a preset; the row itself gets the model's refusal.
    chooseConsoleRow(w, 1);
    EXPECT_FALSE(w->onoffStore->isEnabled());
    m_console.clearReceived();
    EXPECT_EQ(preset->store(), QStringLiteral("Read only."));
    EXPECT_EQ(bytesOf(preset), before);
    ASSERT_TRUE(m_console.waitIdle());
    EXPECT_TRUE(functionsReceived().isEmpty()) << "nothing reaches the console";
}

// A recall into a chosen processor or rack: the console is told the library, the entry and
// the console object of the target the window chose (a type-2 dynamics entry into either
// processor, an effect into rack 5, a GEQ into a mounted rack).
struct TargetCase {
    const char* what;
    int library;
    int entry;
    int dynamicsId; // -1: none
    short keyParameter; // a selection key set first (0: none)
    int keyValue;
    const char* told;
    friend void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.what; }
};

class RecallTargets : public LibraryScenarios, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(RecallTargets, TheConsoleIsToldTheChosenTarget)
{
    const TargetCase& c = GetParam();
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    // Racks 1 and 2 hold graphic EQs, rack 5 an effect.
    const int mounts[8] = { 1, 2, 0, 0, 3, 0, 0, 0 };
    for (int rack = 0; rack < 8; ++rack)
        api()->MAPI_setValue(125, 0, short(rack), mounts[rack], marks, 0);
    selectInput(kChannel);
    if (c.keyParameter)
        api()->MAPI_setValue(kBackupKeySelect, c.keyParameter, 0, c.keyValue, marks, 0);
    settle();
    LibTemplateExtensions* w = open(c.library);
    ASSERT_NE(w, nullptr);
    w->cListInternal->setQuestion([](const QString&) { return true; });
    w->show();
    QApplication::setActiveWindow(w);
    if (c.dynamicsId >= 0)
        w->setDynamicsId(c.dynamicsId);
    ASSERT_TRUE(rowOf(w->cListInternal, c.entry)->isValid());
    m_console.clearReceived();
    chooseConsoleRow(w, c.entry);
    ASSERT_TRUE(w->cListInternal->recallAllowed());
    w->MainRecallEvent();
    ASSERT_TRUE(m_console.waitIdle());
    settle();
    EXPECT_EQ(functionsReceived(), QStringList({ QLatin1String(c.told) }));
}

INSTANTIATE_TEST_SUITE_P(Targets, RecallTargets,
    ::testing::Values(TargetCase { "dynamics into DYN 1", 7, 5, 0, 0, 0, "LibRcl__ DYNA____ 5 3" },
        // The second processor of input channel c is console object 1280 + c.
        TargetCase { "dynamics into DYN 2", 7, 5, 1, 0, 0, "LibRcl__ DYNA____ 5 1283" },
        // Effect 0 is the effect of rack 5.
        TargetCase { "effect into rack 5", 9, 1, -1, kKeySelectEff, 0, "LibRcl__ EFFECT__ 1 0" },
        TargetCase {
            "GEQ into a mounted rack", 8, 0, -1, kKeySelectGEQ, 1, "LibRcl__ GEQ_____ 0 0" }),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return testName(info.param.what); });

} // namespace
