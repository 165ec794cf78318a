// A test stand-in for the way into the effect editor: a plug-in whose one window asks the
// host for an effect editor by its class id, as the rack module window does.
#include "IClientServices.h"
#include "TAddOn.h"

#include <QPointer>
#include <QWidget>

namespace {

class EffectOpenerAddOn;

// The effect editor's windows: {BDCCE7BE-08B7-4E95-A5B7-A2965BC8F3DD}
constexpr Z_GUID kEffectEditorClassId { 0xBDCCE7BE, 0x08B7, 0x4E95, 0xA5, 0xB7, 0xA2, 0x96, 0x5B,
    0xC8, 0xF3, 0xDD };

class EffectOpener : public QWidget, public IEditorExtensions {
    Q_OBJECT
public:
    explicit EffectOpener(IGenericEditorPluginInterface* addOn, IClientServices* services)
        : m_addOn(addOn)
        , m_services(services)
    {
        setObjectName(QStringLiteral("effectOpener"));
        setWindowTitle(QStringLiteral("Effect Opener"));
        resize(120, 40);
    }
    LONG savePrivateData(QVariant&) override { return S_OK; }
    LONG loadPrivateData(const QVariant&) override { return S_OK; }
    LONG setMemAPI(IMemAPI*) override { return S_OK; }
    LONG addOn(IGenericEditorPluginInterface** out) override
    {
        if (!out)
            return E_FAIL;
        *out = m_addOn;
        return S_OK;
    }

public slots:
    // The editor of that kind, opened or found by the host; null when it gave none.
    QWidget* openEffectEditor(int kind, bool show)
    {
        QWidget* window = nullptr;
        if (!m_services
            || m_services->UI_openEditor(
                   guidToQUuid(kEffectEditorClassId), kind, &window, nullptr, show)
                != S_OK)
            return nullptr;
        return window;
    }
    bool reparent(QWidget* window, QWidget* parent)
    {
        return m_services && m_services->UI_reparentEditor(window, parent, QPoint(), true) == S_OK;
    }

private:
    IGenericEditorPluginInterface* m_addOn;
    IClientServices* m_services;
};

QWidget* makeOpener(EffectOpenerAddOn& addOn, int);

class EffectOpenerAddOn : public TAddOn<EffectOpenerAddOn> {
public:
    static constexpr char kClassName[] = "EffectOpenerAddOn";
    // {4E3C9A61-2B7D-4F0E-9C55-7A1B2C3D4E5F}
    static constexpr Z_GUID kClassId { 0x4E3C9A61, 0x2B7D, 0x4F0E, 0x9C, 0x55, 0x7A, 0x1B, 0x2C,
        0x3D, 0x4E, 0x5F };
    static constexpr TWindowKind<EffectOpenerAddOn> kKinds[1] = {
        { "Effect Opener", "&Windows[/]Effect Opener[/]Opener", nullptr, 900, 900,
            kWindowSingleInstance, nullptr, &makeOpener },
    };
    explicit EffectOpenerAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};

QWidget* makeOpener(EffectOpenerAddOn& addOn, int)
{
    auto* window = new EffectOpener(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

ZT4R_ADDON(EffectOpenerAddOn, NS_effectOpener)

#include "EffectOpenerAddOn.moc"
