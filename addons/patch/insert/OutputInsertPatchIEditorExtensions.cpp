// The output insert patch page: what differs from the input insert page.
#include "OutputInsertPatchIEditorExtensions.h"

namespace {

const TInsertReturn kReturns[] = { { "kPatchInInsertMix/kPatchIn", 16 },
    { "kPatchInInsertMatrix/kPatchIn", 8 }, { "kPatchInInsertStereo/kPatchIn", 3 } };

// Row r's insert point is "INS MIX1" ... of the output patch sources, from r + 127.
const TInsertPatchSide kSide { false, "patch_l_site", "patch_r_site",
    { "zt4r_ptch_bak_outputinsert_corner.png", "zt4r_outputinsert_patch_upperframe_out.png",
        "zt4r_ptch_bak_outputinsert_row_headings.png", "zt4r_ptch_bal_orange.png",
        "zt4r_outputinsert_patch_port_off.png", "zt4r_outputinsert_patch_port_on.png" },
    { nullptr, "zt4r_outputinsert_patch_upperframe_in.png", nullptr, "zt4r_ptch_bal_orange.png",
        "zt4r_outputinsert_patch_port_off.png", "zt4r_outputinsert_patch_port_on.png" },
    "FEkPatchInInsertMix/kPatchIn;08FEkPatchInInsertMatrix/kPatchIn;"
    "03FEkPatchInInsertStereo/kPatchIn",
    127, QColor(255, 214, 135), 16, 127, kReturns, int(std::size(kReturns)) };

} // namespace

OutputInsertPatchIEditorExtensions::OutputInsertPatchIEditorExtensions(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent,
    Qt::WindowFlags flags)
    : TInsertPatchWindow(kSide, addOn, services, parent, flags)
{
    // The pages stand before any model is bound.
    buildPages(nullptr);
    resize(minimumSizeHint().expandedTo(QSize(685, 521)));
}
