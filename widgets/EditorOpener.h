// Opens an editor window for a strip's channel when the strip's hot spot label is used.
#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>

class CHotspotLabel;
class TMemProxy;
class QWidget;

// Fires on a double click of the label whose held keys match the button state (Qt 3 values:
// 256 Shift, 512 Control, 1024 Alt; 0 none), opens the window kind of the class through the
// host's services and sets the window's "channel" property to the proxy's channel plus the
// base. Several openers may share one label, one per button state. Owned by the label.
class EditorOpener : public QObject {
    Q_OBJECT
public:
    static constexpr int kShiftButton = 256;
    static constexpr int kControlButton = 512;
    static constexpr int kAltButton = 1024;

    EditorOpener(CHotspotLabel* label, TMemProxy* proxy, const QUuid& classId, int kind,
        int buttonState, int base);
    ~EditorOpener() override;

    // The channel the window opens for, or -1 while the proxy is not bound.
    int targetChannel() const;
    // Opens the window now; the window opened, or null.
    QWidget* open();

private:
    void hotspotUsed();

    QPointer<CHotspotLabel> m_label;
    TMemProxy* m_proxy;
    QPointer<QObject> m_proxyObject;
    QUuid m_classId;
    int m_kind;
    int m_buttonState;
    int m_base;
};
