// REVERB_AddOn: the plug-in of the AMB-7 reverb windows: hall, room and plate for each of the
// nine effect editor windows, which embed the one their rack runs.
#pragma once

#include "TAddOn.h"

class REVERB_AddOn : public TAddOn<REVERB_AddOn> {
public:
    static constexpr char kClassName[] = "REVERB_AddOn";
    // {967E18FB-4872-4886-B446-9C726046DEF0}
    static constexpr Z_GUID kClassId { 0x967E18FB, 0x4872, 0x4886, 0xB4, 0x46, 0x9C, 0x72, 0x60,
        0x46, 0xDE, 0xF0 };
    static constexpr int kUnits = 9;
    static const TWindowKind<REVERB_AddOn> kKinds[27];

    // The three algorithms: the kind of algorithm a for editor unit u (1-9) is
    // 1 + kUnits * a + (u - 1).
    struct Algorithm {
        const char* objectName; // also its name in the console's effect type table
        int typeId; // the console's effect type id
    };
    static const Algorithm kAlgorithms[3];

    explicit REVERB_AddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // Keeps the model and tells it which window kind belongs to which editor unit and type.
    LONG setServices(IMemAPI* memApi, IClientServices* services) override;
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override;
    // The kind's unit becomes the window's; its caption names the unit once.
    LONG setWindowKind(QWidget* window, int kind) override;
};
