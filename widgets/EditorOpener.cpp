// Editor openers of strip labels.
#include "EditorOpener.h"

#include "CHotspotLabel.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "TMemProxy.h"
#include "WidgetsLog.h"

#include <QVariant>
#include <QWidget>

namespace {

// Turns a double click on a label into an editor window for the bound proxy's channel. The click's
// modifier keys are packed into bits and compared with the opener's own state; on a match, open
// works out the channel, asks the host services for the window and sets its channel property. An
// unbound proxy, absent services or a refused window each make open return null.
int buttonState(Qt::KeyboardModifiers modifiers)
{
    int state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= EditorOpener::kShiftButton;
    if (modifiers & Qt::ControlModifier)
        state |= EditorOpener::kControlButton;
    if (modifiers & Qt::AltModifier)
        state |= EditorOpener::kAltButton;
    return state;
}

} // namespace

// The proxy is cast to QObject so that a QPointer can watch its lifetime. A proxy that is no
// QObject gives null here, and targetChannel then returns -1.
EditorOpener::EditorOpener(CHotspotLabel* label, TMemProxy* proxy, const QUuid& classId,
    int kind, int buttonState, int base)
    : QObject(label)
    , m_label(label)
    , m_proxy(proxy)
    , m_proxyObject(dynamic_cast<QObject*>(proxy))
    , m_classId(classId)
    , m_kind(kind)
    , m_buttonState(buttonState)
    , m_base(base)
{
    if (label)
        connect(label, &CHotspotLabel::hotspotDoubleClicked, this, &EditorOpener::hotspotUsed);
}

EditorOpener::~EditorOpener() = default;

int EditorOpener::targetChannel() const
{
    // The proxy is a control that may go before the label: it is followed by a guard.
    if (!m_proxyObject || !m_proxy->m_connected || !m_proxy->memAPIReady())
        return -1;
    return m_proxy->channel + m_base;
}

void EditorOpener::hotspotUsed()
{
    // The match is exact: Shift with Control gives 768, which does not fire an opener set for 256.
    if (m_label && buttonState(m_label->lastModifiers()) == m_buttonState)
        open();
}

QWidget* EditorOpener::open()
{
    const int target = targetChannel();
    // A target of 0 or more also shows that the proxy still exists, which the next use of m_proxy
    // relies on.
    if (target < 0)
        return nullptr;
    IClientServices* services = m_proxy->m_memAPI ? m_proxy->m_memAPI->MAPI_cs() : nullptr;
    if (!services) {
        qCDebug(lcWidgets) << "no host services: the editor for channel" << target
                           << "cannot open";
        return nullptr;
    }
    QWidget* window = nullptr;
    if (services->UI_openEditor(m_classId, m_kind, &window, nullptr, true) != S_OK || !window)
        return nullptr;
    window->setProperty("channel", target);
    return window;
}
