// The name editors of every window in the editor host, online with the virtual console: after
// one click a name typed at one key every quarter second or at once takes eight characters and
// reaches the console whole, in its two parameters, whether Enter or a click on another name
// ends it; a name of eight characters from the console shows whole.
#include "CNameEditor.h"
#include "EditorHostFixture.h"
#include "TNameObserver.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

// Four characters of a name as one parameter, the first in the most significant byte.
constexpr int32_t word(const char (&four)[5])
{
    return int32_t(quint32(quint8(four[0])) << 24 | quint32(quint8(four[1])) << 16
        | quint32(quint8(four[2])) << 8 | quint32(quint8(four[3])));
}

struct NameEditorRow {
    const char* label;
    const char* menu; // the menu and entry that open the window
    const char* entry;
    const char* window; // the window's or page's object name, or its class name
    const char* holder; // the object the editor sits in (a strip), or null
    const char* editor; // the editor's object name
    int nth; // which of the editors of that name
};

const NameEditorRow kRows[] = {
    { "CH 1-16", "Overview", "CH 1-16", "LayerIEditorExtensions", "ChannelStrip3", "nameEdName",
        0 },
    { "ST IN", "Overview", "ST IN", "StereoIEditorExtensions", "ChannelStrip2", "edNameR", 0 },
    { "MIX", "Overview", "MIX", "MixerIEditorExtensions", "ChannelStrip4", "nameEdName", 0 },
    { "MATRIX", "Overview", "MATRIX", "MatrixIEditorExtensions", "ChannelStrip2", "nameEdName", 0 },
    { "STEREO/MONO", "Overview", "STEREO/MONO", "LayerIEditorExtensions", "ChannelStrip1",
        "nameEdNameC", 0 },
    { "DCA", "Overview", "DCA", "MasterDCAIEditorExtensions", "ChannelStrip5", "edName", 0 },
    { "Input Patch", "Patch Editor", "Input Patch", "I_Patch", nullptr, "nameEditor", 4 },
    { "Output Patch", "Patch Editor", "Output Patch", "O_Patch", nullptr, "nameEditor", 2 },
    { "Patch List input", "Patch Editor", "Patch List", "Patch Editor", nullptr, "nameEditor", 3 },
    { "Patch List output", "Patch Editor", "Patch List", "Patch Editor", nullptr, "chNameOut", 1 },
    { "DCA Group", "Groups", "DCA Group", "DCAMuteGroupAssign", nullptr, "dcag_in_name3", 0 },
    { "Recall Safe input", "Scene", "Recall Safe", "RecallSafe", "input_labels_frame",
        "name_edit_3", 0 },
    { "Recall Safe output", "Scene", "Recall Safe", "RecallSafe", "output_labels_frame",
        "name_edit_3", 0 },
};

// How the user ends a name: Enter, or a click on another name of the window.
enum class NameEnd { Enter, ClickElsewhere };

struct NameCase {
    const NameEditorRow* row;
    int keyDelayMs; // 250: one key every quarter second; 0: at once
    NameEnd end;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.row->label << (c.keyDelayMs > 0 ? " slowly" : " quickly")
        << (c.end == NameEnd::Enter ? ", Enter" : ", a click elsewhere");
}

class NameEditorsInTheHost : public ::testing::TestWithParam<NameCase>,
                             protected EditorHostFixture {
protected:
    NameEditorsInTheHost()
    {
        createOnlineHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT));
        showHost([&] { return menuEntry("Groups", "DCA Group") != nullptr; });
        waitUntilOnline();
        m_window.activateWindow();
    }

    // The window (or the page) of the row once its menu entry opened it.
    QWidget* open(const NameEditorRow& row)
    {
        QAction* action = menuEntry(QLatin1String(row.menu), QLatin1String(row.entry));
        if (!action)
            return nullptr;
        action->trigger();
        QWidget* found = nullptr;
        waitUntil([&] {
            for (QMdiSubWindow* frame : workspace()->subWindowList()) {
                QWidget* w = frame->widget();
                if (!w)
                    continue;
                if (QLatin1String(w->metaObject()->className()) == QLatin1String(row.window)
                    || w->objectName() == QLatin1String(row.window))
                    found = w;
                else if (QWidget* page = w->findChild<QWidget*>(QLatin1String(row.window)))
                    found = page;
            }
            return found != nullptr && editorIn(found, row) != nullptr;
        });
        return found;
    }
    static CNameEditor* editorIn(QWidget* window, const NameEditorRow& row)
    {
        QWidget* holder
            = row.holder ? window->findChild<QWidget*>(QLatin1String(row.holder)) : window;
        if (!holder)
            return nullptr;
        const QList<CNameEditor*> editors
            = holder->findChildren<CNameEditor*>(QLatin1String(row.editor));
        return row.nth < editors.size() ? editors.at(row.nth) : nullptr;
    }
    // A name editor of the window that shows, other than editor.
    static CNameEditor* anotherName(QWidget* window, CNameEditor* editor)
    {
        for (CNameEditor* other : window->findChildren<CNameEditor*>())
            if (other != editor && other->isVisible() && !other->isReadOnly()
                && !other->visibleRegion().isEmpty())
                return other;
        return nullptr;
    }
    // The console's name at the observer's address, as two words.
    std::pair<int32_t, int32_t> consoleName(const TNameObserver& name)
    {
        return { console().value(name.element, name.parameter, name.channel),
            console().value(name.element, name.parameter + 1, name.channel) };
    }
    void consoleNames(const TNameObserver& name, int32_t first, int32_t second)
    {
        console().sendParameterChange(name.element, name.parameter, name.channel, first);
        console().sendParameterChange(name.element, name.parameter + 1, name.channel, second);
    }
    // The whole text lies within the editor, inside the line edit's margins.
    static bool showsWhole(const CNameEditor& editor)
    {
        const int room = editor.contentsRect().width() - 2 * 2 - 1;
        return QFontMetrics(editor.font()).horizontalAdvance(editor.text()) <= room;
    }
};

TEST_P(NameEditorsInTheHost, OneClickTakesEightCharactersThatReachTheConsoleWhole)
{
    const NameEditorRow& row = *GetParam().row;
    QWidget* window = open(row);
    ASSERT_NE(window, nullptr) << row.label;
    CNameEditor* editor = editorIn(window, row);
    ASSERT_NE(editor, nullptr);
    auto* name = editor->findChild<TNameObserver*>();
    ASSERT_NE(name, nullptr);
    ASSERT_GE(name->element, 0) << "bound";
    // A name as the console keeps it: padded with blanks.
    consoleNames(*name, word("Old "), word("    "));
    ASSERT_TRUE(waitUntil([&] { return editor->text() == "Old"; })) << editor->text().toStdString();

    QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));
    QTest::keyClicks(QApplication::focusWidget(), "Vocals12X", {}, GetParam().keyDelayMs);
    EXPECT_EQ(editor->text(), "Vocals12") << "eight characters, no more";
    if (GetParam().end == NameEnd::Enter) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        CNameEditor* other = anotherName(window, editor);
        ASSERT_NE(other, nullptr);
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == other; }));
        EXPECT_EQ(editor->text(), "Vocals12") << "the typed name stays";
    }
    const std::pair<int32_t, int32_t> typed { word("Voca"), word("ls12") };
    EXPECT_TRUE(waitUntil([&] { return consoleName(*name) == typed; }, 3000))
        << std::hex << consoleName(*name).first << " " << consoleName(*name).second;
    EXPECT_TRUE(showsWhole(*editor)) << "typed";

    consoleNames(*name, word("Drum"), word("s123"));
    ASSERT_TRUE(waitUntil([&] { return editor->text() == "Drums123"; }));
    EXPECT_TRUE(showsWhole(*editor)) << "from the console";
}

std::vector<NameCase> nameCases()
{
    std::vector<NameCase> cases;
    for (const NameEditorRow& row : kRows) {
        cases.push_back({ &row, 250, NameEnd::Enter });
        cases.push_back({ &row, 0, NameEnd::Enter });
        cases.push_back({ &row, 0, NameEnd::ClickElsewhere });
    }
    return cases;
}

std::string nameCaseName(const ::testing::TestParamInfo<NameCase>& info)
{
    std::string name = info.param.row->label;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + (info.param.keyDelayMs > 0 ? "_slowly" : "_quickly")
        + (info.param.end == NameEnd::Enter ? "" : "_clickElsewhere");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, NameEditorsInTheHost, ::testing::ValuesIn(nameCases()), nameCaseName);

} // namespace
