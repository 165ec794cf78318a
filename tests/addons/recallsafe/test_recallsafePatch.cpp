// A name typed in the recall safe editor, loaded from its plug-in file as the host loads it,
// shows in the input patch window over the same model and reaches the virtual console.
#include "CNameEditor.h"
#include "ConsoleTestSupport.h"
#include "IEditorExtensions.h"
#include "IGenericEditorPluginInterface.h"
#include "InputPatchIEditorExtensions.h"
#include "PatchRows.h"
#include "TestSupport.h"

#include <QLibrary>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

struct NameCase {
    const char* what;
    bool is48;
    int channel; // the recall safe input row
    int patchRow; // the same channel's row in the input patch window
    const char* typed;
    const char* shown; // the field keeps eight characters
};

class RecallSafeNameInPatch : public LinkedConsole,
                              public ::testing::WithParamInterface<NameCase> {
protected:
    ~RecallSafeNameInPatch() override
    {
        delete m_recallSafe.data();
        m_patch.reset();
        if (m_addOn)
            m_addOn->Release();
    }
    void open(bool is48)
    {
        ASSERT_EQ(m_model->xtnd()->MAPI_setModelVariant(is48), S_OK);
        m_file.setFileName(QStringLiteral(ZT4R_PLUGIN_DIR "/zt4r_recallsafe_addon.so"));
        ASSERT_TRUE(m_file.load()) << m_file.errorString().toStdString();
        using Factory = IGenericEditorPluginInterface* (*)();
        auto factory = reinterpret_cast<Factory>(m_file.resolve("zt4r_factory"));
        ASSERT_NE(factory, nullptr);
        m_addOn = factory();
        ASSERT_NE(m_addOn, nullptr);
        m_addOn->setServices(api(), &m_services);
        LONG result = E_FAIL;
        m_recallSafe = m_addOn->createWindow(1, &result);
        ASSERT_TRUE(m_recallSafe);
        IEditorExtensions* extensions = m_addOn->editorExtensions(m_recallSafe, &result);
        ASSERT_NE(extensions, nullptr);
        extensions->setMemAPI(api());
        m_recallSafe->show();

        m_patch = std::make_unique<InputPatchIEditorExtensions>(nullptr, &m_services);
        m_patch->setMemAPI(api());
        m_patch->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_recallSafe));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_patch.get()));
    }
    // The name field of an input row of the recall safe editor.
    CNameEditor* recallSafeName(int channel) const
    {
        auto* rows = m_recallSafe->findChild<QWidget*>(QStringLiteral("input_labels_frame"));
        return rows ? rows->findChild<CNameEditor*>(QStringLiteral("name_edit_%1").arg(channel + 1))
                    : nullptr;
    }
    CNameEditor* patchName(int row) const
    {
        return m_patch->common()->rows().at(row)->findChild<CNameEditor*>();
    }
    // The name parameters of a channel as the model keeps them, four characters each, zeros past
    // the end.
    static int packed(const QByteArray& name, int part)
    {
        const QByteArray four = name.mid(part * 4, 4).leftJustified(4, '\0');
        return int((uint32_t(uint8_t(four[0])) << 24) | (uint32_t(uint8_t(four[1])) << 16)
            | (uint32_t(uint8_t(four[2])) << 8) | uint32_t(uint8_t(four[3])));
    }
    IMemAPI::TSymbolicAddress resolved(const char* name) const
    {
        IMemAPI::TSymbolicAddress table[] = { { name, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        EXPECT_EQ(api()->MAPI_resolveAddressTable(table), S_OK) << name;
        return table[0];
    }

    RecordingServices m_services;
    QLibrary m_file;
    IGenericEditorPluginInterface* m_addOn = nullptr;
    QPointer<QWidget> m_recallSafe;
    std::unique_ptr<InputPatchIEditorExtensions> m_patch;
};

TEST_P(RecallSafeNameInPatch, ShowsInThePatchWindowAndReachesTheConsole)
{
    const NameCase c = GetParam();
    open(c.is48);
    ASSERT_EQ(m_patch->rowChannel(c.patchRow), c.channel) << "the table's rows";
    CNameEditor* typedInto = recallSafeName(c.channel);
    ASSERT_NE(typedInto, nullptr);
    CNameEditor* shownIn = patchName(c.patchRow);
    ASSERT_NE(shownIn, nullptr);

    typedInto->setFocus();
    typedInto->selectAll();
    QTest::keyClicks(typedInto, QLatin1String(c.typed));
    EXPECT_EQ(typedInto->text(), QLatin1String(c.shown));
    QTest::keyClick(typedInto, Qt::Key_Return);

    const QString shown = QLatin1String(c.shown);
    EXPECT_TRUE(waitUntil([&] { return shownIn->text().trimmed() == shown; }))
        << shownIn->text().toStdString();
    const IMemAPI::TSymbolicAddress first = resolved("kNameInputChannel/kNameShort1");
    const IMemAPI::TSymbolicAddress second = resolved("kNameInputChannel/kNameShort2");
    const QByteArray name(c.shown);
    EXPECT_TRUE(waitUntil([&] {
        return m_console.value(first.element, first.parameter, c.channel) == packed(name, 0)
            && m_console.value(second.element, second.parameter, c.channel) == packed(name, 1);
    })) << std::hex << m_console.value(first.element, first.parameter, c.channel) << " "
        << m_console.value(second.element, second.parameter, c.channel);
    // The neighbouring channel keeps its name.
    const int other = c.channel == 0 ? 1 : c.channel - 1;
    EXPECT_NE(m_console.value(first.element, first.parameter, other), packed(name, 0));
}

// Channel 48 is ST IN 1L: row 48 of the input patch window on the 48-channel frame, row 32 on
// the 32-channel frame, which has no inputs 33-48.
INSTANTIATE_TEST_SUITE_P(Rows, RecallSafeNameInPatch,
    ::testing::Values(NameCase { "Input3", true, 2, 2, "KICKDRUM-IN", "KICKDRUM" },
        NameCase { "StIn1L", true, 48, 48, "CD L", "CD L" },
        NameCase { "StIn1LOn32", false, 48, 32, "PLAYBACK", "PLAYBACK" },
        NameCase { "StIn4ROn32", false, 55, 39, "FX RET R", "FX RET R" },
        NameCase { "Input32On32", false, 31, 31, "VOX", "VOX" }),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
