// The kit's form checks over the Selected Channel window: both window kinds, on the 48- and
// the 32-channel frame of the real console model.
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "selectedChannelIEditorExtensions.h"

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

struct FormCase {
    bool locked;
    bool is48;
};

class SelectedChannelFormChecks : public LinkedConsole,
                                  public ::testing::WithParamInterface<FormCase> { };

TEST_P(SelectedChannelFormChecks, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(GetParam().is48);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_SELECTED_CHANNEL_IMAGES);
    // Controls meant to share a place, the later on top.
    options.sharing = { { "PanST", "PanLCR" }, { "gateCurve", "gateCompCurve" },
        { "compKeyInPopup", "compKeyInDeEsser" }, { "insertOutOutPopup", "insertOutInPopup" },
        { "csInPatchPopup", "csOutPatchPopup" }, { "ch_name", "NameEditLabel" },
        { "matrixSendGroup", "stMonoSendGroup" } };
    // The compressor frame ends five pixels past the window, and five captions of the dynamics
    // one pixel past their frames: places as the window is drawn, clipped.
    options.reachingOut = { "compGroup", "gateGainLabel", "compAttackLabel", "compReleaseLabel",
        "compGainLabel", "compKneeWidthLabel" };
    // The send cells' buttons reach past the cell by design, clicks and paint staying on the
    // pictures (see SendCells).
    options.unplacedParents = QStringLiteral("DialFrame_");
    const bool locked = GetParam().locked;
    const QStringList problems
        = formProblems([locked] { return new selectedChannelIEditorExtensions(locked, nullptr); },
            *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(KindsAndFrames, SelectedChannelFormChecks,
    ::testing::Values(FormCase { false, true }, FormCase { true, true }, FormCase { false, false },
        FormCase { true, false }),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        return std::string(info.param.locked ? "AdditionalView" : "MainView")
            + (info.param.is48 ? "On48" : "On32");
    });

} // namespace
