// The overwrite question of the CSV export.
#include "export_confirm.h"

#include "ImageRegistry.h"
#include "PatchCsvFiles.h"

#include <QLayout>
#include <QPixmap>

export_confirm::export_confirm(const QString& folder, const QString& fileName, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    pixmapLabel->setPixmap(
        QPixmap::fromImage(NS_Utilities::registeredImage(QStringLiteral("zt4r_ptch_warn.png"))));
    warning_text->setText(
        tr("The file %1/%3 already exists.\nDo you want to overwrite it?").arg(folder, fileName));
    // The buttons stand for the answers; the dialog ends with the id of the one pressed.
    const struct {
        QPushButton* button;
        int id;
    } answers[] = { { y_button, NSPatchCsv::kYes }, { y2a_button, NSPatchCsv::kYesToAll },
        { n_button, NSPatchCsv::kNo }, { c_button, NSPatchCsv::kCancel } };
    for (const auto& a : answers)
        connect(a.button, &QPushButton::clicked, this, [this, id = a.id] { done(id); });
    resize(QSize(534, 99).expandedTo(minimumSizeHint()));
    // The controls have their places from the start, not first when the question is shown.
    layout()->activate();
    buttonGroup->layout()->activate();
}
