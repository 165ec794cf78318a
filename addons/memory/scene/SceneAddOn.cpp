// The scene plug-in: its kind table, its descriptors, its export and its pictures.
#include "SceneAddOn.h"

#include "SceneIEditorExtensions.h"

namespace {

// Kinds count from 1 and pages from 0, so kind 2, Recall Safe, opens page 1.
QWidget* makeSceneWindow(SceneAddOn& addOn, int kind)
{
    auto* window = new SceneIEditorExtensions(&addOn, kind - 1);
    window->setObjectName(QStringLiteral("SceneWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

// Three menu entries for one window: they share its name and differ in menu path and last number.
// The order must match the pages, because kind - 1 is used as the page index.
const TWindowKind<SceneAddOn> SceneAddOn::kKinds[3] = {
    { "Scene", "&Windows[/]Scene[/]Scene Memory", "Ctrl+9", 1100, 101, kWindowSingleInstance,
        "SCENE___", &makeSceneWindow },
    { "Scene", "&Windows[/]Scene[/]Recall Safe", nullptr, 1100, 102, kWindowSingleInstance,
        "SCENE___", &makeSceneWindow },
    { "Scene", "&Windows[/]Scene[/]Fade Time", nullptr, 1100, 103, kWindowSingleInstance,
        "SCENE___", &makeSceneWindow },
};

TEditorWindowDescriptor* SceneAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    // The base may return null, in which case result is passed on as the base left it.
    if (descriptor) {
        descriptor->createKind = 1;
        descriptor->controlIndex = kind - 1;
    }
    return descriptor;
}

// Turns an existing scene window to the page of kind; a window of another class, or null, gives
// E_FAIL.
LONG SceneAddOn::setWindowKind(QWidget* window, int kind)
{
    auto* scene = qobject_cast<SceneIEditorExtensions*>(window);
    if (!scene)
        return E_FAIL;
    scene->SceneTab->changeTab(kind - 1);
    return 0;
}

IEditorExtensions* SceneAddOn::editorExtensions(QWidget* window, LONG* result)
{
    auto* scene = qobject_cast<SceneIEditorExtensions*>(window);
    NSAddOn::setResult(result, scene ? 0 : E_FAIL);
    return scene;
}

ZT4R_ADDON(SceneAddOn, NS_scene)
