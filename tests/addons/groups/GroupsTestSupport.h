// What the grouping editors' tests share: a console model linked with the virtual console,
// values read and set by named address, and screenshots of a window.
#pragma once

#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "TEditorWindowDescriptor.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class CGrid;
class QWidget;

namespace zt4r::test {

class GroupsConsole : public LinkedConsole {
protected:
    void setFrame(bool is48);
    // The first address of a named address ("%02X" channel code included), or false.
    bool resolve(const QString& name, IMemAPI::TSingleBaseAddress& out) const;
    int value(const QString& name) const;
    // A change as the console reports it: the model takes it and alerts its observers.
    void setFromConsole(const QString& name, int v);
    // The value the virtual console holds for the address.
    int consoleValue(const QString& name) const;
};

// Host services whose active editor window is the one the test names.
class ActiveEditorServices : public RecordingServices {
public:
    LONG UI_activeEditor(QWidget** out) override
    {
        if (!out || !active)
            return E_FAIL;
        *out = active;
        return S_OK;
    }
    QPointer<QWidget> active;
};

// A window of a plug-in with one window kind, made and bound by the test.
template <class AddOn, class Window> class GroupWindowTest : public GroupsConsole {
protected:
    GroupWindowTest()
    {
        m_addOn = TComObjectBlock::create<AddOn>(nullptr);
        m_addOn->setServices(api(), &m_services);
    }
    ~GroupWindowTest() override
    {
        delete m_window.data();
        m_addOn->Release();
    }
    void open(bool is48 = true)
    {
        setFrame(is48);
        m_window = static_cast<Window*>(m_addOn->createWindow(1, nullptr));
        ASSERT_TRUE(m_window);
        m_window->setMemAPI(api());
        settle();
    }

    ActiveEditorServices m_services;
    AddOn* m_addOn;
    QPointer<Window> m_window;
};

// What a grouping plug-in offers and how its window is made.
struct WindowFacts {
    const char* classId;
    const char* caption; // the descriptor's
    const char* objectName;
    const char* title;
    QSize initialSize; // at least
    const char* unplacedParents; // as FormCheckOptions has them
};

// One window kind: the descriptor with its class id and caption, without a menu entry, single
// instance; other kinds give nothing and E_FAIL.
template <class AddOn> void expectOneKindWithoutMenuEntry(const WindowFacts& facts)
{
    AddOn* addOn = TComObjectBlock::create<AddOn>(nullptr);
    LONG result = 1;
    EXPECT_EQ(addOn->windowCount(&result), 1);
    TEditorWindowDescriptor* d = addOn->windowDescriptor(1, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(d->classId, QUuid(QLatin1String(facts.classId)));
    EXPECT_EQ(*d->caption, QLatin1String(facts.caption));
    EXPECT_EQ(d->menuPath, nullptr);
    EXPECT_EQ(d->flags, kWindowSingleInstance);
    addOn->freeWindowDescriptor(d);
    EXPECT_EQ(addOn->windowDescriptor(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(addOn->createWindow(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    addOn->Release();
}

// The kit's form checks for the window on the model's frame, then its name, title, destructive
// close and initial size.
template <class AddOn>
void expectSoundForm(IMemAPI& model, const QString& imagesTsv, const WindowFacts& facts)
{
    AddOn* addOn = TComObjectBlock::create<AddOn>(nullptr);
    FormCheckOptions options;
    options.imagesTsv = imagesTsv;
    options.unplacedParents = QLatin1String(facts.unplacedParents);
    QWidget* kept = nullptr;
    const QStringList problems
        = formProblems([addOn] { return addOn->createWindow(1, nullptr); }, model, options, &kept);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    if (kept) {
        EXPECT_EQ(kept->objectName(), QLatin1String(facts.objectName));
        EXPECT_EQ(kept->windowTitle(), QLatin1String(facts.title));
        EXPECT_TRUE(kept->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_GE(kept->width(), facts.initialSize.width());
        EXPECT_GE(kept->height(), facts.initialSize.height());
    }
    delete kept;
    addOn->Release();
}

// What the mouse does over a grid, sent to it directly: a click on a cell, the pointer moved
// onto a cell, the pointer entering or leaving it.
void clickCell(CGrid* grid, int column, int row);
void hoverCell(CGrid* grid, int column, int row);
void enterGrid(CGrid* grid);
void leaveGrid(CGrid* grid);
// "%02X" + rest.
QString channelAddress(int channel, const QString& rest);

// Saves the window as build/screenshots/groups_<name>_<1x|2x>.png after it painted.
void saveScreenshot(QWidget* window, const QString& name);

} // namespace zt4r::test
