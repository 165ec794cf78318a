// The DCA group plug-in: one window kind, without a menu entry, opened by its class id.
#pragma once

#include "TAddOn.h"

class DCAAddOn : public TAddOn<DCAAddOn> {
public:
    static constexpr char kClassName[] = "DCAAddOn";
    // {B34A07CB-20C2-4691-A483-4F1A793172AD}
    static constexpr Z_GUID kClassId { 0xB34A07CB, 0x20C2, 0x4691, 0xA4, 0x83, 0x4F, 0x1A, 0x79,
        0x31, 0x72, 0xAD };
    static constexpr int kDCAGroupView = 1;
    static const TWindowKind<DCAAddOn> kKinds[1];

    explicit DCAAddOn(IUnknown* outer = nullptr)
        : TAddOn(outer)
    {
    }
};
