// The window descriptors of TAddOn: made from one row of a kind table, freed with their texts.
#include "TAddOn.h"

#include <QKeySequence>
#include <QString>

#include <cstring>

namespace NSAddOn {

TEditorWindowDescriptor* newDescriptor(const QUuid& classId, const char* caption,
    const char* menuPath, const char* shortcut, unsigned short menuGroup, unsigned short menuOrder,
    unsigned short flags, const char* controlTag)
{
    auto* descriptor = new TEditorWindowDescriptor;
    descriptor->classId = classId;
    if (caption)
        descriptor->caption = new QString(QString::fromUtf8(caption));
    if (menuPath)
        descriptor->menuPath = new QString(QString::fromUtf8(menuPath));
    if (shortcut)
        descriptor->shortcut = new QKeySequence(QString::fromLatin1(shortcut));
    descriptor->menuGroup = menuGroup;
    descriptor->menuOrder = menuOrder;
    descriptor->flags = flags;
    // A tag is exactly eight characters or none.
    if (controlTag && std::strlen(controlTag) == sizeof descriptor->controlTag - 1)
        std::memcpy(descriptor->controlTag, controlTag, sizeof descriptor->controlTag);
    return descriptor;
}

LONG deleteDescriptor(TEditorWindowDescriptor* descriptor)
{
    if (!descriptor)
        return E_FAIL;
    delete descriptor->caption;
    delete descriptor->shortcut;
    delete descriptor->menuPath;
    delete descriptor;
    return 0;
}

} // namespace NSAddOn
