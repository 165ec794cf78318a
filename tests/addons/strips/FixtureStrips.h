// Strips for the layer family's tests: one with two foldable layers, a two-layer send block
// and a fixed section; one without layers, as a DCA strip is; one that overrides a verdict.
#pragma once

#include "CCompositeAux.h"
#include "CLayerData.h"

#include <QFrame>
#include <QWidget>

// Builds two plain Qt strips with the same calls, so that layer code can run against either.
// LayeredStrip stacks its blocks in one full-height frame and registers them in CLayerData from
// top to bottom; LayerlessStrip has a frame but leaves its record empty. Callers read the record
// through layerData() and ask modifyOverride() about a layer, and the layered strip keeps the
// number and the count of questions in public fields for a test to read.
class LayeredStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 30;
    static constexpr int kHeight = 200;

    LayeredStrip(QWidget* parent, const char* name, Qt::WindowFlags flags)
        : QWidget(parent, flags)
    {
        setObjectName(QLatin1String(name));
        auto* whole = new QFrame(this);
        whole->setGeometry(0, 0, kWidth, kHeight);
        top = new QFrame(whole);
        top->setGeometry(0, 0, kWidth, 20);
        middle = new QFrame(whole);
        middle->setGeometry(0, 20, kWidth, 30);
        sends = new CCompositeAux(whole);
        // The blocks fill the frame without a gap: 20 + 30 + 70 + 80 = 200. The 70 is also the sum
        // of the two layer heights 30 and 40, so these numbers change together.
        sends->setGeometry(0, 50, kWidth, 70);
        sends->setHeaderHeight(10);
        sends->setHeaderList("2;2");
        sends->setLayerList("30;40");
        sends->setNumChildren(4);
        bottom = new QFrame(whole);
        bottom->setGeometry(0, 120, kWidth, 80);
        m_layers.appendUILayer(top, true, "Top_Layer");
        m_layers.appendUILayer(middle, true, "Middle");
        // The same widget is appended twice, once for each pair of sends, so the record gets five
        // entries for four blocks.
        m_layers.appendUILayer(sends, true, "Sends 1-2");
        m_layers.appendUILayer(sends, true, "Sends 3-4");
        m_layers.appendUILayer(bottom, false, nullptr);
        resize(kWidth, kHeight);
    }
    virtual const CLayerData& layerData() const { return m_layers; }
    void setLayerNumber(int channel) { number = channel; }
    char modifyOverride(int layer, bool current, unsigned)
    {
        ++verdictsAsked;
        // The answer is 2 for keepLayer whatever current is; otherwise it repeats current as 1 or
        // 0. With keepLayer at -1, no layer counted from 0 matches.
        return layer == keepLayer ? 2 : (current ? 1 : 0);
    }

    QFrame* top;
    QFrame* middle;
    CCompositeAux* sends;
    QFrame* bottom;
    int number = 0;
    int verdictsAsked = 0;
    // A layer the strip leaves as it is (-1: none).
    int keepLayer = -1;

private:
    CLayerData m_layers;
};

class LayerlessStrip : public QWidget {
    Q_OBJECT
public:
    LayerlessStrip(QWidget* parent, const char* name, Qt::WindowFlags flags)
        : QWidget(parent, flags)
    {
        setObjectName(QLatin1String(name));
        auto* whole = new QFrame(this);
        whole->setGeometry(0, 0, 40, 300);
        resize(40, 300);
    }
    virtual const CLayerData& layerData() const { return m_layers; }
    void setLayerNumber(int) { }
    char modifyOverride(int, bool current, unsigned) { return current ? 1 : 0; }

private:
    CLayerData m_layers;
};
