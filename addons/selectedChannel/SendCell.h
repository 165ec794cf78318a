// One cell of the send grids as its Designer form: the number, the on and pre buttons, the
// level dial and its display, named for the send they stand for once the form is set up.
#pragma once

#include "ui_sendCell.h"

#include <QFrame>

// The object name prefixes of one grid's cells; the send's number completes each.
struct SendCellNames {
    const char* frame;
    const char* number;
    const char* dial;
    const char* display;
};

class SendCell : public QFrame, public Ui::sendCell {
    Q_OBJECT
public:
    // The cell of send n in group: the cell and its controls named, the number showing
    // numberPicture, the dial drawing strip (no picture when empty), the display following
    // the dial and giving it typed numbers.
    SendCell(QWidget* group, int n, const SendCellNames& names, const QString& numberPicture,
        const QString& strip);

    // Puts the number right of the controls instead of left (the odd cells of the mix grid).
    void placeNumberRight();
};
