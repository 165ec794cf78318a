/*
 * Checks a window in both directions against the linked console: an edit in a control has to
 * arrive as a change, and a change from the console has to move the control. The helpers share the
 * console's record of received changes, which is cleared just before an edit so that what follows
 * can be counted. Addresses come from resolve(), console edits go through consoleSets(), and the
 * expect functions combine the two. Their ASSERTs leave the helper alone, so a calling test runs
 * on after a failure.
 */
#include "LinkedWindowTest.h"

#include "CLabelDisplay.h"
#include "CMemProxyWidget.h"
#include "CNameEditor.h"
#include "COnOffButton.h"
#include "CValueControl.h"
#include "IGenericEditorPluginInterface.h"
#include "Screenshots.h"
#include "TEditorWindowDescriptor.h"
#include "TNameObserver.h"
#include "TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace zt4r::test {

LinkedWindowTest::LinkedWindowTest()
{
    api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
    const Address editFlag = resolve("kBackupLibrary/kLibEditFlag", 0);
    api()->MAPI_setValue(editFlag.element, editFlag.parameter, 0, 1, 2047, 1);
    settle();
    // Setting the flag sends a change of its own. It has to arrive before the record is cleared,
    // or a later test would count it as its edit. The wait's result is not checked, so the set-up
    // goes on when nothing comes.
    waitUntil([&] { return !consoleReceived().empty(); }, 2000);
    m_console.clearReceived();
}

Address LinkedWindowTest::resolve(const char* name, int channel) const
{
    IMemAPI::TAddressList list;
    api()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
    // An unknown name yields element 0 and parameter -1. The channel takes no part in the lookup
    // and is passed through unchecked.
    Address out { 0, -1, short(channel) };
    if (list.count > 0 && list.entries) {
        out.element = list.entries[0].element;
        out.parameter = list.entries[0].parameter;
    }
    // The entries belong to the caller once the lookup returns; deleting a null array does
    // nothing.
    delete[] list.entries;
    return out;
}

int LinkedWindowTest::modelValue(const Address& a) const
{
    return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
}

void LinkedWindowTest::consoleSets(const Address& a, int value)
{
    settleWithConsole(); // a late answer to an earlier edit would overwrite the value
    m_console.sendParameterChange(a.element, a.parameter, a.channel, value);
    settle();
    ASSERT_TRUE(waitUntil([&] { return modelValue(a) == value; }))
        << a.element << "/" << a.parameter << " at " << a.channel;
    // The model already holds the value here; the controls get this time to follow before the
    // caller reads them.
    processEventsFor(30);
}

void LinkedWindowTest::setFrame(bool is48)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(is48);
}

Address LinkedWindowTest::boundTo(CMemProxyWidget* proxy)
{
    if (!proxy->isBound())
        return { -1, -1, -1 };
    return { proxy->element, proxy->parameter, proxy->channel };
}

QStringList LinkedWindowTest::unboundControls(QWidget& window)
{
    QStringList unbound;
    for (QObject* object : window.findChildren<QObject*>()) {
        // The search covers all descendants, not just direct children. Objects of other types drop
        // out at the cast, and controls with an empty address are skipped because they have
        // nothing to bind.
        auto* proxy = dynamic_cast<CMemProxyWidget*>(object);
        if (proxy && !proxy->namedAddress().isEmpty() && !proxy->isBound())
            unbound << object->objectName() + " " + proxy->namedAddress();
    }
    return unbound;
}

void LinkedWindowTest::expectOneEditAndTheConsolesChange(QWidget* control, const Address& expected)
{
    auto* proxy = dynamic_cast<CMemProxyWidget*>(control);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(boundTo(proxy), expected) << control->objectName().toStdString();
    const int before = modelValue(expected);
    auto* fader = qobject_cast<CValueControl*>(control);
    if (fader) {
        // The click near the top gives the key room to move the fader down. The record is cleared
        // after it, so the key's change is the one counted, while before still holds the value
        // from ahead of the click.
        QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(fader->width() / 2, 2));
        m_console.clearReceived();
        QTest::keyClick(fader, Qt::Key_Down);
    } else {
        m_console.clearReceived();
        QTest::mouseClick(control, Qt::LeftButton);
    }
    const std::vector<Address> sent = awaitChanges(1);
    ASSERT_EQ(sent.size(), 1u) << control->objectName().toStdString();
    EXPECT_EQ(sent[0], expected);
    EXPECT_NE(modelValue(expected), before);
    // Sending the old value back serves as the console's own edit and also restores the model for
    // the next check.
    consoleSets(expected, before);
    if (fader) {
        EXPECT_EQ(fader->value(), before);
    } else if (auto* button = qobject_cast<COnOffButton*>(control)) {
        // With inverted logic a value of 0 means on: an unmuted DCA, mute 0, shows its button lit.
        EXPECT_EQ(button->isOn(), button->invertedLogic() ? before == 0 : before != 0);
    }
}

void LinkedWindowTest::expectTypedLevel(CLabelDisplay* display, CValueControl* fader)
{
    QTest::mouseDClick(display, Qt::LeftButton);
    QLineEdit* edit = display->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << display->objectName().toStdString();
    edit->selectAll();
    QTest::keyClicks(edit, "-10");
    QTest::keyClick(edit, Qt::Key_Return);
    // Just the start is compared, since the read-out may add decimals or a unit to the typed
    // number.
    ASSERT_TRUE(waitUntil([&] { return display->text().startsWith("-10"); }))
        << display->text().toStdString();
    const int typed = fader->value();
    QTest::mouseDClick(display, Qt::LeftButton);
    // The line edit is looked up again because the one closed by Enter may no longer exist.
    edit = display->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "-30");
    QTest::keyClick(edit, Qt::Key_Escape);
    // A value written in spite of Esc would get time to show before the two checks.
    processEventsFor(30);
    EXPECT_EQ(fader->value(), typed);
    EXPECT_TRUE(display->text().startsWith("-10")) << display->text().toStdString();
}

void LinkedWindowTest::expectNameEditing(CNameEditor* editor, TNameObserver* observer)
{
    ASSERT_NE(observer, nullptr);
    editor->setFocus();
    editor->selectAll();
    // Nine letters are typed into a field for eight, so the last one, I, has to be dropped.
    QTest::keyClicks(editor, "ABCDEFGHI");
    EXPECT_EQ(editor->text(), "ABCDEFGH");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return observer->getName().startsWith("ABCDEFGH"); }))
        << observer->getName().toStdString();
    editor->setFocus();
    QTest::keyClicks(editor, "Z");
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return editor->text() == "ABCDEFGH"; }));
}

void expectOverviewKind(IGenericEditorPluginInterface& addOn, const OverviewKind& kind)
{
    // Starting at -1 shows that the call really writes its 0. The loop then puts the same demands
    // on the menu descriptor and the window descriptor.
    LONG result = -1;
    EXPECT_EQ(addOn.windowCount(&result), 1);
    EXPECT_EQ(result, 0);
    for (bool menu : { false, true }) {
        TEditorWindowDescriptor* d
            = menu ? addOn.menuWindowDescriptor(1, &result) : addOn.windowDescriptor(1, &result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(d->classId, QUuid(QLatin1String(kind.classId)));
        EXPECT_EQ(*d->caption, QLatin1String(kind.caption));
        EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Overview[/]") + kind.caption);
        EXPECT_EQ(*d->shortcut, QKeySequence(QLatin1String(kind.shortcut)));
        EXPECT_EQ(d->menuGroup, 300);
        EXPECT_EQ(d->menuOrder, kind.menuOrder);
        EXPECT_EQ(d->flags, kWindowSingleInstance);
        EXPECT_STREQ(d->controlTag, "OVERVIEW");
        EXPECT_EQ(d->controlIndex, kind.controlIndex);
        EXPECT_EQ(d->controlKind, 0);
        // The caller holds the descriptor until it is handed back here, so its fields are read
        // before this call.
        EXPECT_EQ(addOn.freeWindowDescriptor(d), 0);
        EXPECT_EQ(
            menu ? addOn.menuWindowDescriptor(2, &result) : addOn.windowDescriptor(2, &result),
            nullptr);
        EXPECT_EQ(result, E_FAIL);
    }
    // No window is no success.
    EXPECT_EQ(addOn.createWindow(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(addOn.setWindowKind(nullptr, 1), E_NOTIMPL);
    QWidget plain;
    EXPECT_EQ(addOn.editorExtensions(&plain, &result), nullptr);
    EXPECT_EQ(result, 0);
}

void shootAs(QWidget& window, const QString& prefix, const QString& state)
{
    const QPixmap grab = window.grab();
    const qreal ratio = grab.devicePixelRatio();
    // The picture is measured in device pixels: a window of 432 x 203 gives 864 x 406 at a ratio
    // of 2.
    EXPECT_EQ(grab.size(), window.size() * ratio) << state.toStdString();
    const QImage image = grab.toImage();
    EXPECT_GT(distinctColours(image, 5), 20) << state.toStdString();
    // The checks above do not stop the function, so a picture that fails them is still saved for a
    // look.
    saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("%1_%2_%3.png").arg(prefix, state, scaleTag()));
}

} // namespace zt4r::test
