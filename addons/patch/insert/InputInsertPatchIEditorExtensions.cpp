// The input insert patch page: what differs from the output insert page.
#include "InputInsertPatchIEditorExtensions.h"

namespace {

const TInsertReturn kReturns[] = { { "kPatchInInsertInput/kPatchIn", -1 } };

// Row r's insert point is "INS CH" r + 1 of the insert point list.
const TInsertPatchSide kSide { true, "patch_l_Site", "patch_r_Site",
    { "zt4r_ptch_bak_inputinsert_corner.png", "zt4r_inputinsert_patch_upperframe_out.png",
        "zt4r_ptch_bak_inputinsert_row_headings.png", "zt4r_ptch_bal_blue.png",
        "zt4r_inputinsert_patch_port_off.png", "zt4r_inputinsert_patch_port_on.png" },
    { nullptr, "zt4r_inputinsert_patch_upperframe_in.png", nullptr, "zt4r_ptch_bal_blue.png",
        "zt4r_inputinsert_patch_port_off.png", "zt4r_inputinsert_patch_port_on.png" },
    "FEkPatchInInsertInput/kPatchIn", 79, QColor(177, 204, 255), 18, 1, kReturns,
    int(std::size(kReturns)) };

} // namespace

InputInsertPatchIEditorExtensions::InputInsertPatchIEditorExtensions(
    IGenericEditorPluginInterface* addOn, IClientServices* services, QWidget* parent,
    Qt::WindowFlags flags)
    : TInsertPatchWindow(kSide, addOn, services, parent, flags)
{
    resize(minimumSizeHint().expandedTo(QSize(692, 538)));
}
