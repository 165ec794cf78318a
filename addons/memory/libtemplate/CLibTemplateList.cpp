// A library list that explains its refused drops.
#include "CLibTemplateList.h"

#include "UserDialogs.h"

#include <QDropEvent>

bool CLibTemplateList::refuseDrop(CListWidgeItem* target, int count)
{
    const int first = target ? indexOfTopLevelItem(target) : -1;
    if (first < 0)
        return false;
    for (int i = first; i < first + std::max(count, 1) && i < rowCount(); ++i) {
        CListWidgeItem* r = row(i);
        if (!r)
            continue;
        if (r->isReadOnly() || r->isProtected()) {
            NS_Utilities::showCritical(this, QStringLiteral("Error"),
                r->isReadOnly() ? QStringLiteral("Read only") : QStringLiteral("Protected"));
            return true;
        }
    }
    return false;
}

void CLibTemplateList::dropEvent(QDropEvent* event)
{
    auto* target = dynamic_cast<CListWidgeItem*>(itemAt(event->position().toPoint()));
    const CListWidge* source = qobject_cast<const CListWidge*>(event->source());
    const int count = source ? int(source->selectedRows().size()) : 1;
    if (source && source != this && refuseDrop(target, count)) {
        event->ignore();
        return;
    }
    CListWidge::dropEvent(event);
}
