// The pass that applies a form's Qt 3 palette and background settings.
#include "FormProperties.h"

#include "Qt3Shims.h"
#include "WidgetUtilities.h"

#include <QColor>
#include <QLoggingCategory>
#include <QVariant>
#include <QWidget>

namespace NSFormProperties {

namespace {

Q_LOGGING_CATEGORY(lcForms, "zt4r.addon.forms")

const char kBackgroundPixmap[] = "paletteBackgroundPixmap";
const char kForegroundColor[] = "paletteForegroundColor";
const char kBackgroundColor[] = "paletteBackgroundColor";
const char kBackgroundOrigin[] = "backgroundOrigin";

bool originFromText(const QString& text, NS_Qt3::BackgroundOrigin& origin)
{
    static const struct {
        const char* name;
        NS_Qt3::BackgroundOrigin origin;
    } origins[] = { { "WidgetOrigin", NS_Qt3::WidgetOrigin },
        { "ParentOrigin", NS_Qt3::ParentOrigin }, { "WindowOrigin", NS_Qt3::WindowOrigin },
        { "AncestorOrigin", NS_Qt3::AncestorOrigin } };
    for (const auto& o : origins) {
        if (text == QLatin1String(o.name)) {
            origin = o.origin;
            return true;
        }
    }
    return false;
}

// A colour as uic stores it (QColor) or as a name ("#202b2b", "white").
bool colourFrom(const QVariant& value, QColor& colour)
{
    colour = value.typeId() == QMetaType::QColor ? value.value<QColor>()
                                                 : QColor::fromString(value.toString());
    return colour.isValid();
}

void warnBadValue(QWidget* widget, const char* property, const QVariant& value)
{
    qCWarning(lcForms).noquote() << QStringLiteral("%1: %2 has the unusable value \"%3\"")
                                        .arg(widget->objectName(), QLatin1String(property),
                                            value.toString());
}

// One setting; a background colour and a background picture replace each other, so the later
// of the two in the form wins, as in the forms' Qt 3 origin.
void applyOne(QWidget* widget, const QByteArray& property)
{
    const QVariant value = widget->property(property.constData());
    if (property == kBackgroundPixmap) {
        NS_Qt3::setPaletteBackgroundPixmap(
            widget, NS_Utilities::loadScreenPixmap(value.toString()));
    } else if (property == kForegroundColor || property == kBackgroundColor) {
        QColor colour;
        if (!colourFrom(value, colour))
            warnBadValue(widget, property.constData(), value);
        else if (property == kForegroundColor)
            NS_Qt3::setPaletteForegroundColor(widget, colour);
        else
            NS_Qt3::setPaletteBackgroundColor(widget, colour);
    } else if (property == kBackgroundOrigin) {
        NS_Qt3::BackgroundOrigin origin;
        if (originFromText(value.toString(), origin))
            NS_Qt3::setBackgroundOrigin(widget, origin);
        else
            warnBadValue(widget, kBackgroundOrigin, value);
    }
}

// The settings in the order the form set them (uic sets a widget's properties in form order).
void applyTo(QWidget* widget)
{
    for (const QByteArray& property : widget->dynamicPropertyNames())
        applyOne(widget, property);
}

} // namespace

void applyQt3Properties(QWidget* root)
{
    if (!root)
        return;
    applyTo(root);
    for (QWidget* widget : root->findChildren<QWidget*>())
        applyTo(widget);
}

} // namespace NSFormProperties
