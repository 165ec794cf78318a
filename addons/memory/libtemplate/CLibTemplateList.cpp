// Library lists that explain their refused drops.
#include "CLibTemplateList.h"

#include "UserDialogs.h"

#include <QDropEvent>

namespace NSLibraryDrops {

// Turns away drops that would land on a read-only or protected row and tells the user which of the
// two it met. Both list classes send their drop event through refuseDropEvent first, which finds
// the target row and the number of dragged rows and asks refuseDrop. The base class handles the
// event only when it was not refused.
bool refuseDrop(CListWidge* list, CListWidgeItem* target, int count)
{
    const int first = target ? list->indexOfTopLevelItem(target) : -1;
    if (first < 0)
        return false;
    // At least one row is tested, and rows past the end of the list are skipped: with target row 5
    // and count 3, rows 5, 6 and 7 are tested.
    for (int i = first; i < first + std::max(count, 1) && i < list->rowCount(); ++i) {
        CListWidgeItem* r = list->row(i);
        if (!r)
            continue;
        if (r->isReadOnly() || r->isProtected()) {
            NS_Utilities::showCritical(list, QStringLiteral("Error"),
                r->isReadOnly() ? QStringLiteral("Read only") : QStringLiteral("Protected"));
            return true;
        }
    }
    return false;
}

bool refuseDropEvent(CListWidge* list, QDropEvent* event)
{
    auto* target = dynamic_cast<CListWidgeItem*>(list->itemAt(event->position().toPoint()));
    const CListWidge* source = qobject_cast<const CListWidge*>(event->source());
    const int count = source ? int(source->selectedRows().size()) : 1;
    // Only a drag from another CListWidge is tested here; a move within the list goes on to the
    // base class.
    if (source && source != list && refuseDrop(list, target, count)) {
        event->ignore();
        return true;
    }
    return false;
}

} // namespace NSLibraryDrops

void CLibTemplateList::dropEvent(QDropEvent* event)
{
    if (!NSLibraryDrops::refuseDropEvent(this, event))
        CListWidge::dropEvent(event);
}

void CLibTemplatePairedList::dropEvent(QDropEvent* event)
{
    if (!NSLibraryDrops::refuseDropEvent(this, event))
        CPairedListWidge::dropEvent(event);
}
