// The virtual console keeps the console's rules: an edit made in the editor's model online (or
// at the console's surface), then a synchronisation from the console, and the editor's memory
// and the console's hold the same values, those the engine's rules gave the edit.
#include "CEffectDisp.h"
#include "CLibAccessMapi.h"
#include "ConsoleCommands.h"
#include "ConsoleTestSupport.h"
#include "RecallTestSupport.h"
#include "TEngineBlocks.h"
#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_lib_base.h"
#include "mem_names.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace zt4r::test;

namespace {

constexpr int kScenes = 0;
constexpr int kInputEqLibrary = 5;
constexpr int kLibraries = 11;
// Rack mount types.
constexpr int kMountGeq31 = 1;
constexpr int kMountVari15 = 2;
constexpr int kMountEffect = 3;
constexpr int kFirstEffectRack = 4;
constexpr int kAmb7HallPreset = 46;
constexpr int kAmb7Hall = 58;
constexpr int kStereoDelayPreset = 9;
constexpr int kStereoDelay = 8;
// Scene list edits as the editor's model names them when it sends one.
enum ListEditKind { kCopy = 0, kPaste = 1, kCut = 3, kInsert = 4, kMove = 5, kUndo = 6 };

struct Address3 {
    int element, parameter, channel;
    bool operator<(const Address3& o) const
    {
        return std::tie(element, parameter, channel)
            < std::tie(o.element, o.parameter, o.channel);
    }
};

// The stored values of one memory, and its library entries (empty for an unused one).
struct Memory {
    std::map<Address3, int32_t> values;
    std::map<std::pair<int, int>, QByteArray> entries;
};

class ConsoleRules : public LinkedConsole {
public:
    ConsoleRules()
    {
        // A synchronisation waits for answers the console gives from its own thread: a fifth
        // of the console's times still leaves a busy machine time to answer.
        ConsoleTimeouts::setScale(0.2);
        api()->MAPI_setOnline(3);
        settleWithConsole();
        // Both sides alike before the edit.
        synchronise();
    }
    ~ConsoleRules() override { ConsoleTimeouts::setScale(1); }

    using LinkedConsole::api;
    using LinkedConsole::model;
    using LinkedConsole::settleWithConsole;
    IMemAPIxtnd* xtnd() const { return m_model->xtnd(); }
    zt4r::consolesim::ConsoleSimulator& console() { return m_console; }

    // An edit as a window makes it: marked for the console and sent at once; the console's
    // answer is in before the next edit, as it is at a user's pace.
    void set(int element, int parameter, int channel, int value)
    {
        api()->MAPI_setValue(short(element), short(parameter), short(channel), value, 2047, 1);
        settleWithConsole();
    }
    // A library operation of the editor, then the console's answer.
    void expectDone(LONG result)
    {
        EXPECT_EQ(result, 0);
        settleWithConsole();
    }
    int value(int element, int parameter, int channel) const
    {
        return api()->MAPI_getValue(short(element), short(parameter), short(channel), 0, nullptr);
    }
    int consoleValue(int element, int parameter, int channel)
    {
        return m_console.value(element, parameter, channel);
    }
    // The editor's library operations on its own memory, as its windows run them: what they
    // change is told to the console by the model.
    IConsoleLibraries& libraries() { return *model()->libraries(); }
    CLibAccessMapi scenes() { return CLibAccessMapi(model(), kScenes); }
    // A scene list edit of the editor's model that the model does not tell the console itself
    // (it tells only a copy): made without the console's change class, so that the model's
    // sweep sends none of the list's status values, then told by its message.
    void listEdit(ListEditKind kind, int entry, int target, const std::function<LONG()>& edit)
    {
        if (edit)
            expectDone(edit());
        expectDone(model()->sendLibraryEdit(kind, entry, entry, target, "SCENE___"));
    }

    // Console -> PC, the library entries included.
    void synchronise()
    {
        RecordingProgress progress;
        ASSERT_EQ(model()->MAPI_totalRecallEx(nullptr, false, 0, &progress, nullptr, nullptr), 0)
            << progress.lastText().toStdString();
        settleWithConsole();
    }

    Memory editorMemory()
    {
        Memory m;
        CMixerMemory* memory = model()->mixerMemory();
        for (uint32_t e = 0; e < memory->GetElementCount(); ++e) {
            const CElement* el = memory->GetElement(e);
            if (!el || el->IsVoid())
                continue;
            for (uint32_t p = 0; p < el->GetParamCount(); ++p)
                for (uint32_t c = 0; c < el->GetChannelCount(); ++c)
                    m.values[{ int(e), int(p), int(c) }] = el->GetValue(c, p);
        }
        // Read as the console's are, so that both sides' images compare byte for byte.
        const TEngineBlocks blocks(memory);
        for (int l = 0; l < kLibraries; ++l) {
            CLibraryBase* library = blocks.library(l);
            for (int entry = 0; library && entry <= library->GetLastEntry(); ++entry) {
                QByteArray image;
                if (library->IsValid(uint32_t(entry), false)) {
                    image.resize(qsizetype(blocks.imageSize(l)));
                    blocks.read(l, entry, reinterpret_cast<uint8_t*>(image.data()),
                        unsigned(image.size()));
                }
                m.entries[{ l, entry }] = image;
            }
        }
        return m;
    }
    Memory consoleMemory()
    {
        EXPECT_TRUE(m_console.waitIdle());
        Memory m;
        for (const auto& [address, v] : editorMemory().values) {
            (void)v;
            m.values[address]
                = m_console.memory().value(address.element, address.parameter, address.channel);
        }
        for (int l = 0; l < kLibraries; ++l) {
            for (int entry = 0; entry <= m_console.memory().lastEntry(l); ++entry)
                m.entries[{ l, entry }] = m_console.memory().image(l, entry);
        }
        return m;
    }

    // A synchronisation writes the library entries anew, so the libraries' undo starts again:
    // the store and recall undo are dropped, and the clear of the last entry the console lacks
    // is the list edit to undo.
    static bool undoOfASynchronisation(const Address3& a)
    {
        return a.element == kBackupLibrary
            && (a.parameter == kLibUndoStatus || a.parameter == kLibStoreUndoNum
                || a.parameter == kLibRecallUndoNum || a.parameter == kLibEditUndoStatus
                || a.parameter == kLibEditUndoNum);
    }

    // Every value and entry of a and b that differ, as text (addresses for which leftOut
    // answers true aside); empty when they agree.
    static std::string differences(const Memory& a, const Memory& b, const char* aName,
        const char* bName, bool (*leftOut)(const Address3&) = nullptr)
    {
        std::string out;
        int shown = 0;
        for (const auto& [address, v] : a.values) {
            const auto other = b.values.find(address);
            const int32_t w = other == b.values.end() ? 0 : other->second;
            if (v == w || (leftOut && leftOut(address)) || ++shown > 20)
                continue;
            out += std::string(GetElementName(uint32_t(address.element))) + "/"
                + GetParameterName(uint32_t(address.element), uint32_t(address.parameter))
                + " ch " + std::to_string(address.channel) + ": " + aName + " "
                + std::to_string(v) + ", " + bName + " " + std::to_string(w) + "\n";
        }
        for (const auto& [entry, image] : a.entries) {
            const auto other = b.entries.find(entry);
            const QByteArray otherImage = other == b.entries.end() ? QByteArray() : other->second;
            if (image == otherImage)
                continue;
            qsizetype at = 0;
            while (at < image.size() && at < otherImage.size() && image[at] == otherImage[at])
                ++at;
            out += "library " + std::to_string(entry.first) + " entry "
                + std::to_string(entry.second) + ": " + aName + " " + std::to_string(image.size())
                + " bytes, " + bName + " " + std::to_string(otherImage.size())
                + " bytes, first difference at " + std::to_string(at) + "\n";
        }
        return out;
    }
};

struct RuleCase {
    const char* name;
    // The edit, then what the engine's rules must have made of it (in the editor, and the
    // same in the console once both agree).
    std::function<void(ConsoleRules&)> edit;
    std::function<void(ConsoleRules&)> check;
};

void PrintTo(const RuleCase& c, std::ostream* out)
{
    *out << c.name;
}

class ConsoleRuleFamilies : public ConsoleRules, public ::testing::WithParamInterface<RuleCase> { };

TEST_P(ConsoleRuleFamilies, BothMemoriesHoldWhatTheRulesGave)
{
    const RuleCase& c = GetParam();
    c.edit(*this);
    settleWithConsole();
    const Memory edited = editorMemory();
    c.check(*this);
    EXPECT_EQ(differences(edited, consoleMemory(), "editor", "console"), "");
    synchronise();
    const Memory afterSync = editorMemory();
    EXPECT_EQ(differences(edited, afterSync, "edited", "after the synchronisation",
                  &ConsoleRules::undoOfASynchronisation),
        "");
    EXPECT_EQ(differences(afterSync, consoleMemory(), "editor", "console"), "");
}

// Channels 1 and 2 in link group 1, linked in fader, EQ and dynamics 1.
void linkFirstTwoInputs(ConsoleRules& t)
{
    t.set(kGroupSelectorMask, kSelectorMask, 0, 32 | 8 | 2);
    t.set(kGroupID_Input, kGroupID, 0, 1);
    t.set(kGroupID_Input, kGroupID, 1, 1);
}

// The effect unit holds the defaults of the type it runs.
void expectTypeDefaults(ConsoleRules& t, int unit)
{
    const int type = t.value(kEffect, kEffectType, unit);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(
            uint32_t(t.value(kEffect, kEffectParam1 + k, unit)), EffectTables::kDefaults[type][k])
            << "unit " << unit << " type " << type << " index " << k;
}

const RuleCase kRuleCases[] = {
    { "ChannelLinkFaderEqAndDynamics",
        [](ConsoleRules& t) {
            linkFirstTwoInputs(t);
            t.set(kInputFader, kFader, 0, 600);
            t.set(kInputEQ, kEQ1G, 0, 30);
            t.set(kInputDynamics1, kDynaType, 0, 2);
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kInputFader, kFader, 1), 600);
            EXPECT_EQ(t.value(kInputEQ, kEQ1G, 1), 30);
            EXPECT_EQ(t.value(kInputDynamics1, kDynaType, 1), 2);
        } },
    { "GeqFlatAndItsTriggerReadsZero",
        [](ConsoleRules& t) {
            t.set(kRackMount, kRackMountType, 0, kMountGeq31);
            t.set(kGEQ, kGEQGainL1, 0, 60);
            t.set(kGEQ, kGEQGainL1 + 5, 0, -30);
            t.set(kGEQ, kGEQFlatL, 0, 1);
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1, 0), 0);
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1 + 5, 0), 0);
            EXPECT_EQ(t.consoleValue(kGEQ, kGEQFlatL, 0), 0) << "the trigger reads 0 again";
        } },
    { "Geq31Link",
        [](ConsoleRules& t) {
            t.set(kRackMount, kRackMountType, 2, kMountGeq31);
            t.set(kRackMount, kRackMountType, 3, kMountGeq31);
            t.set(kGEQ, kGEQGainL1, 2, 45);
            t.set(kGEQ, kGEQLink, 2, 3); // rack 3 with its partner
            t.set(kGEQ, kGEQGainL1 + 1, 2, -20);
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1, 3), 45);
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1 + 1, 3), -20);
        } },
    { "Vari15CopyAToBAndItsBandBudget",
        [](ConsoleRules& t) {
            t.set(kRackMount, kRackMountType, 1, kMountVari15);
            for (int band = 0; band < 16; ++band)
                t.set(kGEQ, kGEQGainL1 + band, 1, 10);
            t.set(kGEQ, kGEQLRLink, 1, 1);
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1 + 14, 1), 10);
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1 + 15, 1), 0) << "a 16th band is refused";
            EXPECT_EQ(t.value(kGEQ, kAvailableBandsL, 1), 0);
            EXPECT_EQ(t.value(kGEQ, kGEQGainL1 + 31 + 14, 1), 10) << "section B is A's copy";
        } },
    { "EffectMountAndTypeRecallWithItsUtility",
        [](ConsoleRules& t) {
            t.set(kRackMount, kRackMountType, kFirstEffectRack + 2, kMountEffect);
            t.set(kRackMount, kRackMountType, kFirstEffectRack, kMountEffect);
            t.expectDone(t.xtnd()->MAPI_recallEffect(kAmb7HallPreset, 0));
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kEffect, kEffectType, 2), 0);
            EXPECT_EQ(t.value(kEffect, kEffectParam2, 2), 26) << "the mount's 2.9 s";
            expectTypeDefaults(t, 2);
            EXPECT_EQ(t.value(kEffect, kEffectType, 0), kAmb7Hall);
            expectTypeDefaults(t, 0);
            EXPECT_EQ(t.value(kEffect, kEffectUtility, 0), 1);
        } },
    { "EffectPresetRecallBringsTheTypesDefaults",
        [](ConsoleRules& t) {
            t.set(kRackMount, kRackMountType, kFirstEffectRack + 1, kMountEffect);
            t.set(kEffect, kEffectParam3, 1, 3); // the hall's HI.RATIO, a stereo delay's FB.G L
            t.expectDone(t.xtnd()->MAPI_recallEffect(kStereoDelayPreset, 1));
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kEffect, kEffectType, 1), kStereoDelay);
            EXPECT_EQ(t.value(kEffect, kEffectParam3, 1), 99) << "FB.G L at 0 %";
            expectTypeDefaults(t, 1);
        } },
    { "PairAndMixBusType",
        [](ConsoleRules& t) {
            t.expectDone(t.api()->MAPI_pairChannels(kMixPair, 4, 5, 0));
            t.set(kMixFader, kFader, 4, 700);
            t.set(kMixBusType, kBusType, 2, 1);
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kMixPair, kPair, 4), 1);
            EXPECT_EQ(t.value(kMixFader, kFader, 5), 700);
            EXPECT_EQ(t.value(kMixBusType, kBusType, 3), 1);
        } },
    { "SceneStoreRecallAndItsUndo",
        [](ConsoleRules& t) {
            t.set(kInputFader, kFader, 0, 823);
            t.expectDone(t.scenes().store(5, 0, 2047));
            t.set(kInputFader, kFader, 0, 100);
            t.expectDone(t.scenes().store(5, 0, 2047)); // over the first: its undo
            t.expectDone(t.scenes().undoStore(2047));
            t.set(kInputFader, kFader, 0, 300);
            t.expectDone(t.scenes().recall(5, 0, 2047));
            t.expectDone(t.scenes().undoRecall(2047, 0));
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kInputFader, kFader, 0), 300) << "the recall undone";
            EXPECT_TRUE(t.libraries().isValid(kScenes, 5));
        } },
    { "LibraryStoreRecallAndClear",
        [](ConsoleRules& t) {
            CLibAccessMapi eq(t.model(), kInputEqLibrary);
            t.set(kInputEQ, kEQ2G, 3, 45);
            t.expectDone(eq.store(45, 0, 2047));
            t.expectDone(eq.store(46, 0, 2047));
            t.expectDone(eq.clear(46));
            t.set(kInputEQ, kEQ2G, 3, 0);
            t.expectDone(eq.recall(45, 0, 2047));
        },
        [](ConsoleRules& t) {
            EXPECT_TRUE(t.libraries().isValid(kInputEqLibrary, 45));
            EXPECT_FALSE(t.libraries().isValid(kInputEqLibrary, 46));
        } },
    { "SceneListCopyPasteCutInsertMoveAndUndo",
        [](ConsoleRules& t) {
            for (int scene : { 10, 11, 12 }) {
                t.set(kInputFader, kFader, 0, 100 + scene);
                t.expectDone(t.scenes().store(quint16(scene), 0, 2047));
            }
            // Copy is told by the model; the other edits by their messages.
            IConsoleLibraries& l = t.libraries();
            t.expectDone(l.editCopy(kScenes, 10, 2047, 1));
            t.listEdit(kPaste, 10, 20, [&] { return l.editPaste(kScenes, 20, kMaskNotConsole, 1); });
            t.listEdit(kCut, 11, 11, [&] { return l.editCut(kScenes, 11, kMaskNotConsole, 1); });
            t.listEdit(kInsert, 15, 15, [&] { return l.editInsert(kScenes, 15, kMaskNotConsole, 1); });
            t.listEdit(kMove, 12, 30, nullptr); // no list operation of the console
            t.listEdit(kCut, 20, 20, [&] { return l.editCut(kScenes, 20, kMaskNotConsole, 1); });
            t.listEdit(kUndo, 0, 0, [&] { return l.editUndo(kScenes, kMaskNotConsole, 1); });
        },
        [](ConsoleRules& t) {
            EXPECT_TRUE(t.libraries().isValid(kScenes, 20)) << "the cut undone";
            EXPECT_TRUE(t.libraries().isValid(kScenes, 15)) << "inserted";
            EXPECT_FALSE(t.libraries().isValid(kScenes, 12)) << "moved up by the cut";
        } },
    { "ConsoleCommandLineMovesTheLinkedChannel",
        [](ConsoleRules& t) {
            linkFirstTwoInputs(t);
            t.settleWithConsole();
            zt4r::consolesim::ConsoleCommand command;
            QString error;
            ASSERT_TRUE(zt4r::consolesim::parseConsoleCommand(
                QStringLiteral("set 01kInputFader/kFader 500"), &command, &error));
            EXPECT_EQ(zt4r::consolesim::performConsoleCommand(t.console(), command), QString());
        },
        [](ConsoleRules& t) {
            EXPECT_EQ(t.value(kInputFader, kFader, 1), 500);
            EXPECT_EQ(t.value(kInputFader, kFader, 0), 500);
        } },
};

INSTANTIATE_TEST_SUITE_P(Table, ConsoleRuleFamilies, ::testing::ValuesIn(kRuleCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

constexpr int kEffectLibrary = 9;
constexpr int kMultiBandDynamics = 44;
constexpr int kUnit = 0;

// The editor's model and the virtual console's memory, each recalling factory effect presets
// into effect unit 0: one library recall with its rules on both sides.
class EffectPresets : public ::testing::Test {
protected:
    EffectPresets() { m_editor.api()->MAPI_associate(nullptr, &m_prefs, 0, nullptr); }

    void recall(int entry)
    {
        ASSERT_EQ(m_editor.xtnd()->MAPI_recallEffect(entry, kUnit), 0);
        ASSERT_EQ(m_console.recallEntry(kEffectLibrary, entry, 0, kUnit), 0);
    }
    int editorValue(int element, int parameter) const
    {
        return m_editor.api()->MAPI_getValue(short(element), short(parameter), kUnit, 0, nullptr);
    }
    void expectAlike()
    {
        for (int element : { int(kEffect), int(kBackupEffect) }) {
            for (int p = 0; p < m_editor.api()->MAPI_parameterCount(short(element), nullptr); ++p)
                EXPECT_EQ(editorValue(element, p), m_console.value(element, p, kUnit))
                    << GetElementName(uint32_t(element)) << "/"
                    << GetParameterName(uint32_t(element), uint32_t(p));
        }
    }
    // The text each control of the unit shows in the editor, by the control's name (values
    // shown as pictures left out).
    std::map<std::string, std::string> shown()
    {
        std::map<std::string, std::string> texts;
        CEffectDisp* display = m_editor.model()->mixerMemory()->effectDisplay();
        for (unsigned position = 0; position < 32; ++position) {
            EffectControlInfo info;
            const int32_t result = display->Query(kUnit, position, &info,
                CEffectDisp::kQueryName | CEffectDisp::kQueryText | CEffectDisp::kQueryInUse);
            if ((result & CEffectDisp::kOk) && info.inUse
                && !(result
                    & (CEffectDisp::kImage | CEffectDisp::kImage100 | CEffectDisp::kImage200)))
                texts[QString::fromLatin1(info.name).simplified().toStdString()]
                    = QString::fromLatin1(info.text).simplified().toStdString();
        }
        return texts;
    }

    MapPrefs m_prefs;
    ModelHolder m_editor;
    zt4r::consolesim::ConsoleMemory m_console;
};

// Every factory preset recalls alike in the editor's model and the virtual console, and each
// holds its type's defaults: a row of the presets table that sets the type alone recalls the
// values a unit of that type has when nothing was set.
TEST_F(EffectPresets, RecallAlikeInTheModelAndTheConsoleWithTheirTypesDefaults)
{
    CLibraryBase* presets = m_editor.model()->consoleLibrary(kEffectLibrary);
    ASSERT_NE(presets, nullptr);
    for (int entry = 1; entry <= presets->GetLastPresetEntry(); ++entry) {
        SCOPED_TRACE(entry);
        recall(entry);
        expectAlike();
        const int type = editorValue(kEffect, kEffectType);
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ(uint32_t(m_console.value(kEffect, kEffectParam1 + k, kUnit)),
                EffectTables::kDefaults[type][k])
                << "type " << type << " index " << k;
    }
}

// A factory preset of a family, and what some of its controls show once recalled.
struct PresetTexts {
    const char* name;
    int entry;
    std::vector<std::pair<std::string, std::string>> shown;
};

void PrintTo(const PresetTexts& c, std::ostream* out)
{
    *out << c.name;
}

class EffectPresetTexts : public EffectPresets,
                          public ::testing::WithParamInterface<PresetTexts> { };

TEST_P(EffectPresetTexts, ShowTheChosenDefaultsAlikeInTheModelAndTheConsole)
{
    const PresetTexts& c = GetParam();
    recall(c.entry == kMultiBandDynamics ? 1 : kMultiBandDynamics); // other values first
    recall(c.entry);
    expectAlike();
    const std::map<std::string, std::string> texts = shown();
    for (const auto& [name, text] : c.shown) {
        const auto it = texts.find(name);
        ASSERT_NE(it, texts.end()) << name;
        EXPECT_EQ(it->second, text) << name;
    }
}

const PresetTexts kPresetTexts[] = {
    { "ReverbHall", 1,
        { { "REV TIME", "2.9 s" }, { "INI.DLY", "20.0ms" }, { "HPF", "ThruHz" },
            { "LPF", "ThruHz" }, { "GATE LVL", "OFFdB" }, { "E/R BAL.", "50 %" } } },
    { "MonoDelay", 8,
        { { "DELAY", "350.0ms" }, { "FB.GAIN", "+20 %" }, { "LPF", "ThruHz" },
            { "SYNC", "OFF" } } },
    { "StereoDelay", 9,
        { { "DELAY L", "250.0ms" }, { "DELAY R", "375.0ms" }, { "FB.G L", "0 %" },
            { "FB.G R", "0 %" }, { "HPF", "ThruHz" }, { "LPF", "ThruHz" }, { "SYNC", "OFF" } } },
    { "Echo", 12,
        { { "FB.DLY L", "250.0ms" }, { "FB.DLY R", "375.0ms" }, { "FB.G L", "0 %" },
            { "FB.G R", "0 %" }, { "L->R FBG", "0 %" }, { "R->L FBG", "0 %" },
            { "LPF", "ThruHz" } } },
    { "Chorus", 13,
        { { "FREQ.", "0.50Hz" }, { "PM DEPTH", "50" }, { "WAVE", "Sine" }, { "LSH G", "0.0dB" },
            { "EQ F", "1.00kHz" }, { "EQ G", "0.0dB" }, { "HSH G", "0.0dB" } } },
    { "Flange", 14, { { "FREQ.", "0.50Hz" }, { "DEPTH", "50" }, { "FB.GAIN", "0 %" } } },
    { "Tremolo", 18, { { "FREQ.", "5.00Hz" }, { "WAVE", "Sine" } } },
    { "DualPitch", 20,
        { { "PITCH 1", "0" }, { "FINE 2", "0" }, { "PAN 1", "CENTER" }, { "PAN 2", "CENTER" },
            { "FB.G 1", "0 %" } } },
    { "Freeze", 42,
        { { "START", "0.0ms" }, { "END", "2970.5ms" }, { "LOOP", "0.0ms" }, { "TRG LVL", "-20dB" },
            { "PITCH", "0" } } },
    { "MultiBandDynamics", kMultiBandDynamics,
        { { "CMP.THRE", "-20.0dB" }, { "CMP.RAT", "4:1" }, { "CMP.BYP", "OFF" },
            { "LIM.THRE", "-3.0dB" }, { "L-M XOVR", "200 Hz" }, { "M-H XOVR", "2.00kHz" },
            { "LOW GAIN", "0.0dB" } } },
    { "Amb7Hall", 46,
        { { "REV TIME", "2.70 s" }, { "ROOMSIZE", "28" }, { "HPF", "ThruHz" },
            { "LPF", "ThruHz" } } },
    { "Amb7Room", 47, { { "REV TIME", "1.52 s" } } },
    { "Amb7Plate", 48, { { "REV TIME", "1.92 s" } } },
    { "Compressor", 52,
        { { "THRE.", "-20.0dB" }, { "RATIO", "4:1" }, { "ATTACK", "10ms" },
            { "OUTPUT", "0.0dB" } } },
    { "VintageEq", 53,
        { { "LO G", "0.0dB" }, { "MID1 G", "0.0dB" }, { "MID4 G", "0.0dB" }, { "HI G", "0.0dB" },
            { "LO TYPE", "LSH-1" }, { "HI F", "10.0kHz" } } },
    { "TapeDeck", 54, { { "REC LVL", "0.0dB" }, { "REPR LVL", "0.0dB" } } },
    { "VintagePhaser", 56, { { "FEEDBACK", "0 %" } } },
};

INSTANTIATE_TEST_SUITE_P(Families, EffectPresetTexts, ::testing::ValuesIn(kPresetTexts),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
