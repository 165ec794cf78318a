// The link dialog of a pair of 31-band GEQs: makes the link in either direction or with both
// reset, or asks to break it when the pair is linked.
#pragma once

#include "LinkingDialog.h"

class LinkingIEditorExtensions : public LinkingDialog {
    Q_OBJECT
public:
    explicit LinkingIEditorExtensions(QWidget* parent = nullptr);

protected:
    void languageChange() override;
    void askAndWrite(int r) override;
};
