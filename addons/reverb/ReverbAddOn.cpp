// The reverb plug-in: its kind table, the editor associations, its export and its pictures.
#include "ReverbAddOn.h"

#include "AddOnEffect_IEditorExtensions.h"

namespace {

constexpr short kEffect = 127;
constexpr short kEffectType = 10;

template <class Form> QWidget* makeReverb(REVERB_AddOn& addOn, int kind)
{
    // Only the console model offers the effect type table the windows rely on.
    if (!addOn.memApi() || !dynamic_cast<IMemAPIxtnd*>(addOn.memApi()->MAPI_xtnd(nullptr)))
        return nullptr;
    auto* window = new AddOnEffect_IEditorExtensions<Form>(&addOn);
    // Kinds count from 1 in blocks of nine, so (kind - 1) / 9 picks the algorithm: kind 10 gives
    // 1, the room. The name has to be in place before setMemAPI runs, since that looks up the
    // window's own effect type by object name and effectChanged later compares against it.
    window->setObjectName(QString::fromLatin1(
        REVERB_AddOn::kAlgorithms[(kind - 1) / REVERB_AddOn::kUnits].objectName));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

#define REVERB_KIND(n, form)                                                                       \
    {                                                                                              \
        "AMB-7 COMPOSITE - " #n, nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,     \
            &makeReverb<form>                                                                      \
    }

} // namespace

const REVERB_AddOn::Algorithm REVERB_AddOn::kAlgorithms[3]
    = { { "AMB-7 HALL", 45 }, { "AMB-7 ROOM", 46 }, { "AMB-7 PLATE", 47 } };

// The position is the kind less one, in three runs of nine that follow the order of kAlgorithms.
// Moving a row would pair a form with another algorithm's name and type id.
const TWindowKind<REVERB_AddOn> REVERB_AddOn::kKinds[27] = {
    REVERB_KIND(1, reverbEffect),
    REVERB_KIND(2, reverbEffect),
    REVERB_KIND(3, reverbEffect),
    REVERB_KIND(4, reverbEffect),
    REVERB_KIND(5, reverbEffect),
    REVERB_KIND(6, reverbEffect),
    REVERB_KIND(7, reverbEffect),
    REVERB_KIND(8, reverbEffect),
    REVERB_KIND(9, reverbEffect),
    REVERB_KIND(10, reverbRoomEffect),
    REVERB_KIND(11, reverbRoomEffect),
    REVERB_KIND(12, reverbRoomEffect),
    REVERB_KIND(13, reverbRoomEffect),
    REVERB_KIND(14, reverbRoomEffect),
    REVERB_KIND(15, reverbRoomEffect),
    REVERB_KIND(16, reverbRoomEffect),
    REVERB_KIND(17, reverbRoomEffect),
    REVERB_KIND(18, reverbRoomEffect),
    REVERB_KIND(19, reverbPlateEffect),
    REVERB_KIND(20, reverbPlateEffect),
    REVERB_KIND(21, reverbPlateEffect),
    REVERB_KIND(22, reverbPlateEffect),
    REVERB_KIND(23, reverbPlateEffect),
    REVERB_KIND(24, reverbPlateEffect),
    REVERB_KIND(25, reverbPlateEffect),
    REVERB_KIND(26, reverbPlateEffect),
    REVERB_KIND(27, reverbPlateEffect),
};

LONG REVERB_AddOn::setServices(IMemAPI* memApi, IClientServices* services)
{
    TAddOn::setServices(memApi, services);
    if (!memApi)
        return S_OK;
    const QUuid classId = guidToQUuid(kClassId);
    for (int a = 0; a < 3; ++a) {
        // Registers each algorithm for each editor slot. For the plate (a = 2) in slot 4 the kind
        // is 1 + 9 * 2 + 4 = 23, the row of the fifth plate window.
        for (int slot = 0; slot < kUnits; ++slot) {
            memApi->MAPI_associateEditor(kEffect, kEffectType, short(slot), kAlgorithms[a].typeId,
                classId, 1 + kUnits * a + slot);
        }
    }
    return S_OK;
}

IEditorExtensions* REVERB_AddOn::editorExtensions(QWidget* window, LONG* result)
{
    // A cast across the class tree: the window is both a form and an IEditorExtensions. A null or
    // foreign widget gives null and E_UNEXPECTED.
    auto* extensions = dynamic_cast<IEditorExtensions*>(window);
    NSAddOn::setResult(result, extensions ? S_OK : E_UNEXPECTED);
    return extensions;
}

LONG REVERB_AddOn::setWindowKind(QWidget* window, int kind)
{
    // Undoes the kind numbering: kind 14 gives 13 % 9 + 1 = 5, the room window of unit 5. Kind 0
    // gives unit 0 and is refused below.
    const int unit = ((kind - 1) % kUnits) + 1;
    auto* reverb = dynamic_cast<ReverbWindowExtensions*>(window);
    if (!window || unit < 1 || unit > kUnits || !memApi() || !reverb)
        return E_FAIL;
    reverb->setUnit(unit);
    return S_OK;
}

void ReverbWindowExtensions::setUnit(int unit)
{
    ReverbForm* window = form();
    // The suffix is added to the current title, so a second pass would repeat it. Off the GUI
    // thread the title is left alone and the flag stays false, which lets a later call on the GUI
    // thread still set it.
    if (NS_Utilities::mainThreadRunning() && !m_captionSet) {
        m_captionSet = true;
        window->setWindowTitle(QStringLiteral("%1 [Unit %2] [Locked]")
                                   .arg(window->windowTitle())
                                   .arg(((unit - 1) % 8) + 1));
    }
    window->setUnitIndex(unit - 1);
}

ZT4R_ADDON(REVERB_AddOn, NS_reverb)
