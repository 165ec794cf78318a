// The fixture of the patch page tests: a page window over the real model linked to the virtual
// console, on either frame, with clicks on grid cells, the preferences of the patch questions
// and screenshots.
#pragma once

#include "BoxAnswerer.h"
#include "CCursorLabel.h"
#include "CGrid.h"
#include "CPatchEditor.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <QPointer>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace zt4r::test {

// Answers the next question with the button of that text and keeps what it asked.
inline std::unique_ptr<BoxAnswerer> answerWith(const QString& button)
{
    return std::make_unique<BoxAnswerer>([button](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == button) {
                b->click();
                return;
            }
        }
    });
}

// Lays out every layout of the window from the top, as showing it would.
inline void layOut(QWidget* window)
{
    for (int pass = 0; pass < 4; ++pass) {
        if (window->layout())
            window->layout()->activate();
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->layout())
                child->layout()->activate();
        }
    }
}

// The form checks of a page window made and bound by make(), laid out. The scrolled parts of a
// page (its header groups and its grid) reach past their clipping frames by design; a bound
// proxy's address has already been resolved by the model ("VOID").
inline QStringList patchFormProblems(
    const std::function<QWidget*()>& make, IMemAPI& model, const QString& imagesTsv)
{
    FormCheckOptions options;
    options.imagesTsv = imagesTsv;
    options.reachingOut = QStringList { QStringLiteral("columnHeaderGroup"),
        QStringLiteral("rowHeaderGroup"), QStringLiteral("patchGrid") };
    // The scroll area's parts and the row header's spacer take turns by the scroll bars; the
    // headers' clip frames follow their frames as they show.
    options.unplacedParents = QStringLiteral("^(gridView|rowHeader|columnHeader)$");
    QStringList problems = formProblems(
        [&] {
            QWidget* window = make();
            layOut(window);
            return window;
        },
        model, options);
    problems.removeIf([](const QString& p) { return p.contains(QLatin1String("\"VOID\"")); });
    return problems;
}

// Host services whose active editor the test names.
class PatchPageServices : public RecordingServices {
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

template <class Window> class PatchPageTest : public LinkedConsole {
protected:
    // Makes the window on the frame and binds it.
    void open(bool is48)
    {
        ASSERT_EQ(m_model->xtnd()->MAPI_setModelVariant(is48), S_OK);
        m_window = std::make_unique<Window>(nullptr, &m_services);
        m_window->setMemAPI(api());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The form checks of a window made and bound on the frame.
    QStringList formProblemsOn(bool is48)
    {
        EXPECT_EQ(m_model->xtnd()->MAPI_setModelVariant(is48), S_OK);
        return patchFormProblems(
            [this] {
                auto* window = new Window(nullptr, &m_services);
                window->setMemAPI(api());
                return window;
            },
            *api(), QStringLiteral(ZT4R_IMAGES_TSV));
    }
    void preferences(bool p5, bool p13)
    {
        m_prefs.set(5, p5 ? 1 : 0);
        m_prefs.set(13, p13 ? 1 : 0);
    }
    // Clicks cell (column, row) of the grid, scrolling it into view first.
    static void click(CGrid* grid, int column, int row)
    {
        const QRect cell = grid->cellRect(column, row);
        ASSERT_TRUE(cell.isValid()) << column << "," << row;
        if (auto* view = qobject_cast<QScrollArea*>(grid->parentWidget()->parentWidget()))
            view->ensureVisible(cell.center().x(), cell.center().y(), 20, 20);
        QTest::mouseMove(grid, cell.center());
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
    }
    int modelValue(int element, int parameter, int channel) const
    {
        return api()->MAPI_getValue(short(element), short(parameter), short(channel), 0, nullptr);
    }
    // Waits until the console holds value there.
    bool consoleHas(int element, int parameter, int channel, int value)
    {
        return waitUntil([&] { return m_console.value(element, parameter, channel) == value; });
    }
    // The element and parameter of a named parameter.
    IMemAPI::TSymbolicAddress resolved(const char* name)
    {
        IMemAPI::TSymbolicAddress table[] = { { name, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        EXPECT_EQ(api()->MAPI_resolveAddressTable(table), S_OK) << name;
        return table[0];
    }
    // Saves build/screenshots/patch_<page>_<frame>_<scale>.png after checking it is the whole
    // window and not blank.
    void shoot(QWidget* widget, const QString& page, bool is48)
    {
        QApplication::processEvents();
        const QPixmap grab = widget->grab();
        const qreal ratio = grab.devicePixelRatio();
        EXPECT_EQ(grab.size(), widget->size() * ratio);
        const QImage image = grab.toImage();
        EXPECT_GT(distinctColours(image, 4), 12) << page.toStdString();
        saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
            QStringLiteral("patch_%1_%2_%3.png")
                .arg(page, is48 ? QStringLiteral("48") : QStringLiteral("32"), scaleTag(ratio)));
    }

    PatchPageServices m_services;
    std::unique_ptr<Window> m_window;
};

} // namespace zt4r::test
