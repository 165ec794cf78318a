// CLibTemplateList: a library list that says why a drop onto read-only or protected entries is
// refused, as the rows do for every other change.
#pragma once

#include "CListWidge.h"

class CLibTemplateList : public CListWidge {
    Q_OBJECT
public:
    using CListWidge::CListWidge;

    // Whether count rows dropped from target on would reach a read-only or protected entry;
    // when so, "Read only" or "Protected" is shown.
    bool refuseDrop(CListWidgeItem* target, int count);

protected:
    void dropEvent(QDropEvent* event) override;
};
