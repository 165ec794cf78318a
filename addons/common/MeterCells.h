// The meter cells of the meter pages: one column per metered channel (bar meter, sigma lamp,
// fader display), the grid layouts that create them, and their binding to a meter point.
#pragma once

#include "CGridLayout.h"

#include <QFrame>
#include <QList>

class CMeter;
class CTextSlider;
class IMemAPI;

namespace Ui {
class meterCell;
}

// A cell of 24 x 160 over its page's background. Its meters are created bar first, sigma
// lamp second: setMeterAddresses takes them in that order.
class CMeterCell : public QFrame {
    Q_OBJECT
public:
    // sigmaHeight: 10 on the input page, 3 on the output page.
    CMeterCell(QWidget* parent, int sigmaHeight);
    ~CMeterCell() override;

    CMeter* barMeter() const;
    CMeter* sigmaLamp() const;
    CTextSlider* faderDisplay() const;

private:
    Ui::meterCell* m_ui;
};

// The cell factories of the two pages. x(index) is set by each layout; the row follows the
// grid.
class meterLayout1 : public NS_Utilities::CGridLayout {
    Q_OBJECT
public:
    explicit meterLayout1(QWidget* parent);
    static int cellX(int index);
signals:
    void inputCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int index, int cellData) override;
};

class meterLayoutOut1 : public NS_Utilities::CGridLayout {
    Q_OBJECT
public:
    explicit meterLayoutOut1(QWidget* parent);
    static int cellX(int index);
signals:
    void outputCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int index, int cellData) override;
};

class meterLayoutOut2 : public NS_Utilities::CGridLayout {
    Q_OBJECT
public:
    explicit meterLayoutOut2(QWidget* parent);
    static int cellX(int index);
signals:
    void outputCreated(QWidget* cell);

protected:
    QWidget* createCell(QWidget* parent, QPoint& position, int index, int cellData) override;
};

// How setMeterAddresses binds the cells of a list.
enum MeterBindingKind {
    kMeterBindInput = 0, // every cell: input channel = list index
    kMeterBindOutputBus = 1, // 0-15 mix, 16-23 matrix, 24-26 stereo
    kMeterBindMonitorCue = 2, // 27-29 monitor, 30-31 cue; no sigma lamp
};

// Binds the bar meter and sigma lamp of the cells for a meter point (0-2) and a binding kind.
// A point outside 0-2 (kinds 0 and 1) and an unknown kind change nothing; null api neither.
// GUI thread only.
void setMeterAddresses(IMemAPI* api, QList<QWidget*>* cells, int point, int kind);
