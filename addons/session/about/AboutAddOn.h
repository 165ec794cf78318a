// The about plug-in: "&Help[/]&About ZT4R Editor" and the box with the editor's name, version
// and, with Shift held, its build.
#pragma once

#include "IEditorExtensions.h"
#include "TAddOn.h"
#include "ui_about.h"

#include <QDialog>

class AboutAddOn : public TAddOn<AboutAddOn> {
public:
    static constexpr char kClassName[] = "AboutAddOn";
    // {918AE6B7-0813-40F8-A182-1B9DA8F14BD8}
    static constexpr Z_GUID kClassId { 0x918AE6B7, 0x0813, 0x40F8, 0xA1, 0x82, 0x1B, 0x9D, 0xA8,
        0xF1, 0x4B, 0xD8 };
    static const TWindowKind<AboutAddOn> kKinds[1];

    explicit AboutAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
    // Only the services are kept.
    LONG setServices(IMemAPI*, IClientServices* services) override
    {
        return TAddOn::setServices(nullptr, services);
    }
};

// The box: fixed, modal; clicks into it do nothing, its close button and Escape end it.
class AboutIEditorExtensions : public QDialog, public Ui::About, public IEditorExtensions {
    Q_OBJECT
public:
    static constexpr const char* kProduct = "ZT4R";
    static constexpr const char* kVersion = "3.0.2";
    static constexpr const char* kBuild = " Build 44 [Mon Mar  2 14:05:12     2009]";

    // withBuild: the lower label also shows the build text.
    AboutIEditorExtensions(QWidget* parent, bool withBuild);

    LONG savePrivateData(QVariant&) override { return 0; }
    LONG loadPrivateData(const QVariant&) override { return 0; }
    LONG setMemAPI(IMemAPI*) override;
    LONG execModal() override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

protected:
    void mousePressEvent(QMouseEvent*) override { }
};
