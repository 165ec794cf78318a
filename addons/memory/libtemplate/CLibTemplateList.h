// CLibTemplateList and CLibTemplatePairedList: library lists that say why a drop onto
// read-only or protected entries is refused, as the rows do for every other change.
#pragma once

#include "CListWidge.h"

namespace NSLibraryDrops {
// Whether count rows dropped on list from target on would reach a read-only or protected
// entry; when so, "Read only" or "Protected" is shown.
bool refuseDrop(CListWidge* list, CListWidgeItem* target, int count);
// The drop event's refusal: true when the event was refused and ignored.
bool refuseDropEvent(CListWidge* list, QDropEvent* event);
} // namespace NSLibraryDrops

class CLibTemplateList : public CListWidge {
    Q_OBJECT
public:
    using CListWidge::CListWidge;

    bool refuseDrop(CListWidgeItem* target, int count)
    {
        return NSLibraryDrops::refuseDrop(this, target, count);
    }

protected:
    void dropEvent(QDropEvent* event) override;
};

// One list of a pair (number and title, or the details beside them).
class CLibTemplatePairedList : public CPairedListWidge {
    Q_OBJECT
public:
    using CPairedListWidge::CPairedListWidge;

    bool refuseDrop(CListWidgeItem* target, int count)
    {
        return NSLibraryDrops::refuseDrop(this, target, count);
    }

protected:
    void dropEvent(QDropEvent* event) override;
};
