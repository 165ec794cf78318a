// Switching a list of bound on/off buttons together as one undo step of the model.
#include "NSOnOffList.h"

#include "COnOffButton.h"
#include "IMemAPI.h"

#include <QBuffer>
#include <QDataStream>

namespace NSOnOffList {

void setAll(IMemAPI* model, const QList<COnOffButton*>& buttons, bool on, bool record)
{
    QBuffer* step = record && model ? model->MAPI_createUndoObject() : nullptr;
    if (step && step->open(QIODevice::WriteOnly)) {
        QDataStream stream(step);
        for (COnOffButton* button : buttons)
            button->copyParameters(stream, 0);
        step->close();
        model->MAPI_pushUndoObject(step);
    } else {
        delete step;
    }
    for (COnOffButton* button : buttons) {
        const bool undo = button->isUndoEnable();
        button->setUndoEnable(false);
        button->setOn(on);
        button->setUndoEnable(undo);
    }
}

} // namespace NSOnOffList
