// The texts of controls on signed parameters: a value table lists a parameter's values from its
// minimum up, so every value of the range has its text (a centred pan reads "Center").
#include "ChannelWindowTest.h"

#include "CValueControl.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace zt4r::test {
namespace {

// The texts tables must give at minimum, 0 and maximum, by table id; other tables give
// distinct texts at the two ends.
const std::map<int, std::array<const char*, 3>> kKnownTexts {
    { 2, { "L63", "Center", "R63" } },
};

struct SignedTableCase {
    const char* name;
    int channel;
};

class SignedTables : public ChannelWindowTest,
                     public ::testing::WithParamInterface<SignedTableCase> { };

// The control's text once the model holds value; empty when the model keeps another value
// (its rules refuse this one on this channel).
std::optional<QString> textAt(CValueControl* control, const Address& at, IMemAPI* api, int value)
{
    api->MAPI_setValue(
        at.element, at.parameter, at.channel, value, api->MAPI_allChangeMarks(nullptr), 0);
    if (api->MAPI_getValue(at.element, at.parameter, at.channel, 0, nullptr) != value)
        return std::nullopt;
    control->emitValueChanges(true);
    return control->currentText();
}

TEST_P(SignedTables, EveryTabledControlOfASignedParameterReadsItsWholeRange)
{
    show(GetParam().channel);
    int checked = 0;
    for (const auto& [widget, proxy] : proxies()) {
        auto* control = dynamic_cast<CValueControl*>(proxy);
        if (!control || !control->isBound() || control->tableId() <= 0
            || control->minimumValue() >= 0 || !widget->isVisibleTo(&window()))
            continue;
        const Address at = boundTo(proxy);
        const int lowest = control->minimumValue();
        const int highest = control->maximumValue();
        const std::string name = widget->objectName().toStdString();
        const std::optional<QString> low = textAt(control, at, api(), lowest);
        const std::optional<QString> high = textAt(control, at, api(), highest);
        if (!low || !high)
            continue; // the parameter is fixed on this channel (a balance without a pair)
        EXPECT_NE(*low, *high) << name;
        for (int v = lowest; v <= highest; ++v) {
            const std::optional<QString> text = textAt(control, at, api(), v);
            EXPECT_TRUE(text && !text->isEmpty()) << name << " at " << v;
        }
        const auto known = kKnownTexts.find(control->tableId());
        if (known != kKnownTexts.end()) {
            EXPECT_EQ(*low, known->second[0]) << name;
            EXPECT_EQ(textAt(control, at, api(), 0).value_or(QString()), known->second[1]) << name;
            EXPECT_EQ(*high, known->second[2]) << name;
        }
        ++checked;
    }
    // The window of every kind here shows signed, tabled controls (pans, send pans).
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Channels, SignedTables,
    ::testing::Values(SignedTableCase { "Input", 0 }, SignedTableCase { "StereoInput", 48 },
        SignedTableCase { "Mix", 56 }),
    [](const ::testing::TestParamInfo<SignedTableCase>& info) { return info.param.name; });

// A fresh input channel is centred: its pan dial reads "Center" (the picture shows it).
class CentredPanScreens : public ChannelWindowTest { };

TEST_F(CentredPanScreens, AFreshChannelsPanReadsCenter)
{
    show(0);
    QStringList panTexts;
    for (const auto& [widget, proxy] : proxies()) {
        auto* control = dynamic_cast<CValueControl*>(proxy);
        if (control && control->isBound() && control->tableId() == 2
            && widget->isVisibleTo(&window()))
            panTexts << control->currentText();
    }
    ASSERT_FALSE(panTexts.isEmpty());
    EXPECT_TRUE(panTexts.contains(QStringLiteral("Center"))) << panTexts.join(' ').toStdString();
    shoot(window(), QStringLiteral("centred_pan"));
}

} // namespace
} // namespace zt4r::test
