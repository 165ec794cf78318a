// The decay of a reverb drawn over time, from the effect unit's own parameters.
#pragma once

#include "CMemProxyWidget.h"

#include <QVector>
#include <QWidget>

// Bound to the effect element of a unit; the reverb time and initial delay come from the
// unit's effect parameters (which ones depends on the reverb type), read with their texts.
// The zoom step (0 to 8) picks the time shown across the graph, 500 ms to 50 s. With auto zoom
// the graph takes the smallest step that shows the whole decay and reports it. Its two points
// are dragged sideways, a drag across the graph covering a parameter's range: the start of the
// decay sets the initial delay, its end the reverb time.
class CReverbGraph : public QWidget, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int reverbType READ reverbType WRITE setReverbType)
    Q_PROPERTY(int zoom READ zoom WRITE setZoom)
    Q_PROPERTY(bool autoZoom READ autoZoom WRITE setAutoZoom)
public:
    static constexpr int kZoomSteps = 9;
    static constexpr int kParameters = 16;

    explicit CReverbGraph(QWidget* parent = nullptr, const char* name = nullptr);
    ~CReverbGraph() override;

    int reverbType() const { return m_type; }
    void setReverbType(int type);
    int zoom() const { return m_zoom; }
    bool autoZoom() const { return m_autoZoom; }
    void setAutoZoom(bool on);
    // The time across the graph at a zoom step, in milliseconds.
    static int zoomRangeMs(int step);
    // What the graph read: the reverb time and the initial delay, in milliseconds.
    double reverbTimeMs() const { return m_timeMs; }
    double delayMs() const { return m_delayMs; }
    // Where the decay starts (the initial delay, at its top) and ends (delay and reverb time,
    // on the floor).
    QPointF decayStart() const;
    QPointF decayEnd() const;

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }
    void connectMemAPI() override;

public slots:
    void setZoom(int step);
    void process(const quint8* rawData, int operation, quint32 extra) override;

signals:
    void zoomUpdated(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showValue(int) override { update(); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QList<IMemAPI::TSingleBaseAddress> extraAddresses() const override;
    // A press on a point: the parameter it edits, so that the undo record holds that one.
    std::optional<IMemAPI::TSingleBaseAddress> partAt(const QPoint& position) const override;
    void refreshExtra() override;

private:
    enum class Point { None, Start, End };
    // A parameter's value as milliseconds, from its text ("2.6s", "30.0ms").
    double millisecondsOf(int index) const;
    double xOf(double ms) const;
    // The point within reach of x, the end where both lie together.
    Point pointAt(double x) const;
    short parameterOf(Point point) const;
    void applyAutoZoom();

    int m_type = 0;
    int m_zoom = 4;
    bool m_autoZoom = false;
    short m_firstParameter = -1;
    double m_timeMs = 0;
    double m_delayMs = 0;
    Point m_dragged = Point::None;
    short m_dragParameter = -1;
    double m_dragStartX = 0;
    int m_dragStartValue = 0;
    int m_dragMinimum = 0;
    int m_dragMaximum = 0;
};
