// The Qt 3 settings a Designer form carries as dynamic properties, applied after setupUi.
#pragma once

class QWidget;

namespace NSFormProperties {

// For root and every widget below it, applies the dynamic properties "paletteBackgroundPixmap"
// (a picture name of the image registry), "paletteForegroundColor", "paletteBackgroundColor"
// (colours) and "backgroundOrigin" ("WidgetOrigin", "ParentOrigin", "WindowOrigin" or
// "AncestorOrigin"), in the order the form gives them: of a background colour and a background
// picture, the later wins. The properties stay as the record of what the form asked for; a value
// that cannot be used is logged under the widget's name.
void applyQt3Properties(QWidget* root);

} // namespace NSFormProperties
