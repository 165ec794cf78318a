// Lets an EQ frequency be typed in kHz: "1.5kHz" is read as 1500.
#pragma once

#include "CLabelDisplay.h"

class EqFreqEditTextPreprocessor : public CLabelDisplay::CEditTextPreprocessor {
public:
    void preprocess(QString& text, QString& format) override;
};
