// Switching a list of bound on/off buttons together as one undo step of the model.
#pragma once

#include <QList>

class COnOffButton;
class IMemAPI;

namespace NSOnOffList {

// With record and a model: the buttons' current values go into one undo buffer of the model
// before the first change, so that one undo restores them all. Then every button is set; the
// buttons make no undo steps of their own. Without a model the buttons are switched alone.
void setAll(IMemAPI* model, const QList<COnOffButton*>& buttons, bool on, bool record);

} // namespace NSOnOffList
