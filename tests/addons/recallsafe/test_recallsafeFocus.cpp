// The recall safe editor's grids under the mouse: the grid of the active editor window takes the
// keyboard focus when the mouse comes onto it, another window's grid does not; the row under the
// mouse lights again after the mouse left the grid and came back. The events are sent to the
// grids directly, so nothing depends on the platform's pointer.
#include "ConsoleTestSupport.h"
#include "RecallSafeAddOn.h"
#include "RecallSafeIEditorExtensions.h"
#include "TestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

const QColor kLitBack(0, 204, 0);

// Host services whose active editor the test names.
class ActiveEditorServices : public RecordingServices {
public:
    QPointer<QWidget> active;
    LONG UI_activeEditor(QWidget** out) override
    {
        if (!out || !active)
            return E_FAIL;
        *out = active;
        return S_OK;
    }
};

class RecallSafeUnderTheMouse : public LinkedConsole {
protected:
    RecallSafeUnderTheMouse()
    {
        m_addOn = TComObjectBlock::create<RecallSafeAddOn>(nullptr);
        m_addOn->setServices(api(), &m_services);
    }
    ~RecallSafeUnderTheMouse() override
    {
        delete m_window.data();
        m_addOn->Release();
    }
    // The window made and bound, shown inside holder (a window of its own when null).
    void open(QWidget* holder = nullptr)
    {
        m_window = static_cast<RecallSafeIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
        ASSERT_TRUE(m_window);
        m_window->setMemAPI(api());
        QWidget* shown = m_window;
        if (holder) {
            m_window->setParent(holder);
            m_window->show();
            shown = holder;
        }
        shown->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        shown->activateWindow();
    }
    // Gives a name field the keyboard focus, so the application has a focus widget.
    void focusAName()
    {
        QLineEdit* name = m_window->findChild<QLineEdit*>(QStringLiteral("name_edit_1"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    }
    static void enter(QWidget* grid, const QPoint& at)
    {
        QEnterEvent event(at, at, grid->mapToGlobal(at));
        QCoreApplication::sendEvent(grid, &event);
    }
    static void leave(QWidget* grid)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(grid, &event);
    }
    static void move(QWidget* grid, const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseMove, at, at, grid->mapToGlobal(at), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &event);
    }
    CGrid* grid(bool input) const
    {
        return input ? m_window->input_safe_cGrid : m_window->output_safe_cGrid;
    }
    QColor labelBack(bool input, int row) const
    {
        const QList<QLabel*>& labels
            = input ? m_window->inputRowLabels() : m_window->outputRowLabels();
        return labels.at(row)->palette().color(QPalette::Window);
    }

    ActiveEditorServices m_services;
    RecallSafeAddOn* m_addOn = nullptr;
    QPointer<RecallSafeIEditorExtensions> m_window;
};

struct FocusCase {
    const char* what;
    bool input; // the grid
    bool heldByScene; // the form is a page of another window, which the host names
};

class RecallSafeGridFocus : public RecallSafeUnderTheMouse,
                            public ::testing::WithParamInterface<FocusCase> { };

// Only the active editor's grid takes the focus, whether the form is a window of its own or a
// page of the window the host names; without a focus widget nothing moves.
TEST_P(RecallSafeGridFocus, TheActiveEditorsGridTakesTheFocus)
{
    const FocusCase c = GetParam();
    QWidget scene;
    scene.resize(900, 640);
    open(c.heldByScene ? &scene : nullptr);
    CGrid* g = grid(c.input);
    const QPoint inside = g->cellRect(1, 2).center();

    // No active editor, then another window named active: the focus stays where it is.
    focusAName();
    QWidget* before = QApplication::focusWidget();
    enter(g, inside);
    EXPECT_FALSE(g->hasFocus()) << "no active editor";
    QWidget other;
    m_services.active = &other;
    enter(g, inside);
    EXPECT_FALSE(g->hasFocus()) << "another window is active";
    EXPECT_EQ(QApplication::focusWidget(), before);

    // The host names this window: the grid under the mouse takes the keys.
    m_services.active = c.heldByScene ? &scene : static_cast<QWidget*>(m_window);
    QApplication::focusWidget()->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    enter(g, inside);
    EXPECT_FALSE(g->hasFocus()) << "no widget of the application has the focus";
    focusAName();
    enter(g, inside);
    ASSERT_TRUE(waitUntil([&] { return g->hasFocus(); }));
    // The arrows then move the grid's keyboard cursor.
    move(g, inside);
    const QPoint at = g->cursorCell();
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->cursorCell(), at + QPoint(0, 1));
}

INSTANTIATE_TEST_SUITE_P(Grids, RecallSafeGridFocus,
    ::testing::Values(FocusCase { "InputAlone", true, false },
        FocusCase { "OutputAlone", false, false }, FocusCase { "InputInAPage", true, true },
        FocusCase { "OutputInAPage", false, true }),
    [](const auto& info) { return std::string(info.param.what); });

// Out of the grid and back onto the very cell it left: the row lights again. Onto another row
// of the same column, that row lights and the old one stays dark.
TEST_F(RecallSafeUnderTheMouse, TheRowUnderTheMouseLightsAgainAfterLeaving)
{
    open();
    for (const bool input : { true, false }) {
        CGrid* g = grid(input);
        const QColor normal = labelBack(input, 3);
        const QPoint cell = g->cellRect(2, 3).center();
        enter(g, cell);
        move(g, cell);
        EXPECT_EQ(labelBack(input, 3), kLitBack) << input;
        leave(g);
        EXPECT_EQ(labelBack(input, 3), normal) << input;
        enter(g, cell);
        move(g, cell);
        EXPECT_EQ(labelBack(input, 3), kLitBack) << "the same cell again, input " << input;
        leave(g);
        const QPoint below = g->cellRect(2, 4).center();
        enter(g, below);
        move(g, below);
        EXPECT_EQ(labelBack(input, 4), kLitBack) << input;
        EXPECT_EQ(labelBack(input, 3), normal) << input;
        leave(g);
    }
}

} // namespace
