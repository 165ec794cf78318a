// The settings a Designer form carries on the library's widgets: each is a declared property
// whose setter reaches the widget (a misspelt one would land as a stray dynamic property).
#include "CDial.h"
#include "CEqCurve.h"
#include "CFader.h"
#include "CLabelDisplay.h"
#include "CMeter.h"
#include "COnOffButton.h"
#include "CPopup.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QSize>
#include <functional>
#include <memory>

namespace {

struct PropertyCase {
    const char* widget;
    // A factory, not a widget: the parameter list is evaluated at test registration, while a
    // QWidget can only be built once a QApplication exists. It also gives each case an untouched
    // widget.
    std::function<QWidget*()> make;
    const char* property;
    QVariant value;
};

class FormProperty : public ::testing::TestWithParam<PropertyCase> { };

TEST_P(FormProperty, IsDeclaredAndReadsBackWhatTheFormSet)
{
    const PropertyCase& c = GetParam();
    std::unique_ptr<QWidget> widget(c.make());
    // setProperty() returns true only for a property declared in the class. For an unknown name it
    // stores a dynamic property and returns false.
    EXPECT_TRUE(widget->setProperty(c.property, c.value)) << "not a declared property";
    // Catches a setter that drops or alters the value. Alone it would miss a misspelt name,
    // because a dynamic property reads back just as well.
    EXPECT_EQ(widget->property(c.property), c.value);
    EXPECT_TRUE(widget->dynamicPropertyNames().isEmpty());
}

template <class W> std::function<QWidget*()> make()
{
    // The caller owns the new widget; the test puts it straight into a unique_ptr.
    return [] { return new W; };
}

// The widget and property texts together must differ from case to case, since they become the test
// name. "pixmapImage" may appear twice because one case is "display" and the other "curve".
INSTANTIATE_TEST_SUITE_P(Widgets, FormProperty,
    ::testing::Values(PropertyCase { "dial", make<CDial>(), "tableId", 9 },
        PropertyCase { "dial", make<CDial>(), "disableAutoHide", true },
        PropertyCase { "dial", make<CDial>(), "focusColor", QColor(Qt::black) },
        PropertyCase { "fader", make<CFader>(), "thumbImage", QStringLiteral("thumb.png") },
        PropertyCase { "fader", make<CFader>(), "flipValues", true },
        PropertyCase { "button", make<COnOffButton>(), "hasDisableImage", true },
        PropertyCase { "button", make<COnOffButton>(), "hasOffState", true },
        PropertyCase { "button", make<COnOffButton>(), "boolClipValue", 3 },
        PropertyCase { "button", make<COnOffButton>(), "onStateTrigger", 0 },
        PropertyCase { "button", make<COnOffButton>(), "toggleButton", false },
        PropertyCase { "popup", make<CPopup>(), "tableId", 23 },
        PropertyCase { "popup", make<CPopup>(), "columnsCount", 4 },
        PropertyCase { "popup", make<CPopup>(), "labelSize", QSize(76, 16) },
        PropertyCase { "popup", make<CPopup>(), "cellSpacing", 1 },
        PropertyCase { "display", make<CLabelDisplay>(), "editable", true },
        PropertyCase { "display", make<CLabelDisplay>(), "greyOnDisable", true },
        PropertyCase { "display", make<CLabelDisplay>(), "pixmapImage", QStringLiteral("box.png") },
        PropertyCase { "meter", make<CMeter>(), "meterImage", QStringLiteral("on.png") },
        PropertyCase { "meter", make<CMeter>(), "meterBgndImage", QStringLiteral("off.png") },
        PropertyCase { "meter", make<CMeter>(), "meterSelector", 103 },
        PropertyCase { "curve", make<CEqCurve>(), "pixmapImage", QStringLiteral("grid.png") }),
    [](const ::testing::TestParamInfo<PropertyCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so a new case must keep to
        // them. The first one becomes "dial_tableId".
        return std::string(info.param.widget) + "_" + info.param.property;
    });

} // namespace
