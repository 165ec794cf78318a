// export_confirm: the question before an export replaces a CSV file, with Yes, Yes to All, No
// and Cancel; its result is the id of the button pressed.
#pragma once

#include "ui_export_confirm.h"

#include <QDialog>

class export_confirm : public QDialog, public Ui::export_confirm {
    Q_OBJECT
public:
    // Asks about fileName in folder.
    export_confirm(const QString& folder, const QString& fileName, QWidget* parent = nullptr);
};
