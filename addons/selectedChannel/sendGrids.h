// The send grids of the Selected Channel window: the cell factories of the mix-send, the
// matrix-send and the stereo/mono-to-matrix grids, and the switch of a send pair's controls.
#pragma once

#include "CGridLayout.h"

#include <QPoint>

class QObject;
class QWidget;

// A grid whose cells come in pairs: an even cell gets a slash label beside its partner.
class CLayout : public NS_Utilities::CGridLayout {
    Q_OBJECT
public:
    using NS_Utilities::CGridLayout::CGridLayout;

    static constexpr int kCellWidth = 67;
    static constexpr int kCellHeight = 38;

    // For an even index with both widgets given: the slash label at point, then pairCreated.
    void addPairLabel(QWidget* group, QWidget* cell, QPoint point, int index, int base);

signals:
    void pairCreated(QWidget* label);
};

// Sixteen sends to the mix buses (of a matrix bus: from the mix buses), in pairs side by side.
class matrixLayout : public CLayout {
    Q_OBJECT
public:
    using CLayout::CLayout;
signals:
    void mixDialCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int index, int base) override;
};

// Eight sends to the matrix buses, in pairs one above the other.
class matrixLayoutMatrix : public CLayout {
    Q_OBJECT
public:
    using CLayout::CLayout;
signals:
    void matrixDialCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int index, int base) override;
};

// A matrix bus's sends from the stereo left, right and mono buses.
class matrixLayoutMatrixStMono : public CLayout {
    Q_OBJECT
public:
    using CLayout::CLayout;
signals:
    void matrixStMonoDialCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* group, QPoint& position, int index, int base) override;
};

// Shows or hides one control of a send cell: kind 0 the dial, 1 the pre button, 2 the display.
class ParentPair {
public:
    virtual ~ParentPair() = default;
    virtual void apply(QObject* cell, int offset, int kind, unsigned char first, bool show) = 0;
};

template <class T> class Pair : public ParentPair {
public:
    void apply(QObject* cell, int offset, int kind, unsigned char first, bool show) override;
};
