// The fixture of the Selected Channel window tests: the window as the plug-in creates it, bound
// to the real console model linked with the virtual console; and helpers over its controls.
#pragma once

#include "ConsoleTestSupport.h"
#include "selectedChannelAddOn.h"
#include "selectedChannelIEditorExtensions.h"

#include <QPointer>
#include <QString>

#include <vector>

class CMemProxyWidget;

namespace zt4r::test {

class SelectedChannelWindowTest : public LinkedConsole {
protected:
    explicit SelectedChannelWindowTest(int kind = selectedChannelAddOn::kMainView);
    ~SelectedChannelWindowTest() override;

    // Binds the window as the host does right after creating it.
    void bind();
    void showWindow();
    selectedChannelIEditorExtensions& window() const { return *m_window; }
    template <class T> T* control(const char* name) const
    {
        T* widget = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Every memory proxy of the window with its widget, in tree order.
    std::vector<std::pair<QWidget*, CMemProxyWidget*>> proxies() const;
    int modelValue(const Address& a) const;
    // Bound (at the first call) and re-shaped for a channel, with the updates the re-shaping
    // posted run.
    void show(int channel);
    // A value the console sends, once the model holds it and the window has followed.
    void consoleSets(int element, int parameter, int channel, int value);
    // The address a proxy is bound to; all -1 when it is not bound.
    static Address boundTo(CMemProxyWidget* proxy);

    selectedChannelAddOn* m_addOn;
    QPointer<selectedChannelIEditorExtensions> m_window;
};

// The element and parameter of "element/parameter" (or "element" alone: parameter -1) in the
// model's address directory; element 0 when it is not there.
Address resolveName(IMemAPI* api, const QString& name);

// A point inside widget in the coordinates of ancestor.
QPoint centreIn(QWidget* widget, QWidget* ancestor, QPoint inWidget = QPoint(-1, -1));

// Saves the window as build/screenshots/selectedChannel_<state>_<scale>.png and checks that it is
// the whole window and not blank. Screenshot suites end in "Screens": the 200 % run repeats them.
void shoot(QWidget& window, const QString& state);

} // namespace zt4r::test
