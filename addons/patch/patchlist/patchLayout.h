// patchLayout: places the patch list's rows in columns: the input rows (base 0) in columns of
// 24, the bus rows (base 56) in columns of 16, in blocks of four.
#pragma once

#include "CGridLayout.h"

class IMemAPI;

class patchLayout : public NS_Utilities::CGridLayout {
    Q_OBJECT
public:
    static constexpr int kInputBase = 0;
    static constexpr int kOutputBase = 56;
    static constexpr int kInputRows48 = 56;
    static constexpr int kInputRows32 = 40;
    static constexpr int kOutputRows = 30;

    // The rows of one list inside frame; mem gives the input rows their labels.
    patchLayout(QWidget* frame, int base, bool is48, IMemAPI* mem);

    // A row of the input list (number from 1) or of the bus list, made in group; mem gives an
    // input row its label.
    static QWidget* makeInputRow(QWidget* group, int number, bool is48, IMemAPI* mem);
    static QWidget* makeOutputRow(QWidget* group, int number);

signals:
    void inPatchCreated(QWidget* row);
    void outPatchCreated(QWidget* row);

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int number, int base) override;

private:
    bool m_is48;
    IMemAPI* m_mem;
};
