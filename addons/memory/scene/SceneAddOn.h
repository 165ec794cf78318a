// The scene plug-in: three menu entries that open the one scene window on one of its pages.
#pragma once

#include "TAddOn.h"

class SceneAddOn : public TAddOn<SceneAddOn> {
public:
    static constexpr char kClassName[] = "SceneAddOn";
    // {5F6C011C-83DC-4D07-8B6C-618FB7192221}
    static constexpr Z_GUID kClassId { 0x5F6C011C, 0x83DC, 0x4D07, 0x8B, 0x6C, 0x61, 0x8F, 0xB7,
        0x19, 0x22, 0x21 };
    static constexpr int kSceneMemory = 1;
    static constexpr int kRecallSafe = 2;
    static constexpr int kFadeTime = 3;
    static const TWindowKind<SceneAddOn> kKinds[3];

    explicit SceneAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }

    // Every kind is made as kind 1, so that the host keeps one window for all three; the
    // kind's control index names its page.
    TEditorWindowDescriptor* windowDescriptor(int kind, LONG* result) override;
    TEditorWindowDescriptor* menuWindowDescriptor(int kind, LONG* result) override
    {
        return windowDescriptor(kind, result);
    }
    // Shows page kind - 1 of a scene window.
    LONG setWindowKind(QWidget* window, int kind) override;
    IEditorExtensions* editorExtensions(QWidget* window, LONG* result) override;
};
