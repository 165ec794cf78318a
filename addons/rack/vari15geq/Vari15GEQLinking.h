// The link dialog of the sections A and B of a Vari15 GEQ: links them either way or with both
// reset, or asks to break the link when they are linked.
#pragma once

#include "LinkingDialog.h"

class Vari15GEQLinkingIEditorExtensions : public LinkingDialog {
    Q_OBJECT
public:
    explicit Vari15GEQLinkingIEditorExtensions(QWidget* parent = nullptr);

protected:
    void languageChange() override;
    void askAndWrite(int r) override;
};
