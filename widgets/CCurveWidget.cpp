// Curve displays over several parameters of one element.
#include "CCurveWidget.h"

#include "TParamInfo.h"
#include "ThreadUtilities.h"
#include "WidgetUtilities.h"

#include <QDataStream>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The element name of each alternative of a named address: the first alternative starts with
// a two-digit channel code, the others with an index count and a channel code.
QStringList elementNames(const QString& text)
{
    // In "00EQ/Gain;0100DYN/Ratio" two characters are skipped in the first alternative and four in
    // the second, which leaves "EQ" and "DYN". Alternatives too short to hold a name and repeated
    // names are dropped, so the names come in order of first appearance.
    QStringList names;
    const QStringList alternatives = text.split(QLatin1Char(';'));
    for (int i = 0; i < alternatives.size(); ++i) {
        const QString& alternative = alternatives.at(i);
        const int skip = i == 0 ? 2 : 4;
        if (alternative.size() <= skip)
            continue;
        const QString name = alternative.mid(skip).section(QLatin1Char('/'), 0, 0);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

CCurveWidget::CCurveWidget(QWidget* parent, const char* name)
    : QWidget(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CCurveWidget::~CCurveWidget() = default;

void CCurveWidget::setPixmap(const QPixmap& pixmap)
{
    m_background = pixmap;
    m_pixmapImage.clear();
    update();
}

void CCurveWidget::setPixmap(const QString& name)
{
    setPixmap(NS_Utilities::loadPixmap(name));
    // Set last, because the pixmap overload called above clears the name.
    m_pixmapImage = name;
}

void CCurveWidget::setNamedAddress(const QString& text)
{
    m_addressText = text;
    // The old numbers belong to the old address; with the list empty, parameterValue gives its
    // fallback until connectMemAPI resolves the new one.
    m_parameters.clear();
    TMemProxy::setNamedAddress(text);
}

void CCurveWidget::connectMemAPI()
{
    // Resolving comes first because extraAddresses lists the numbers found here; refreshExtra then
    // reads their values and ranges.
    resolveParameters();
    CMemProxyWidget::connectMemAPI();
    refreshExtra();
}

// Fills m_parameters with one number per name from parameterNames(), in that order, and -1 for a
// name not found. The four lists are sized together so that one index serves them all. Without a
// model or a match every number stays at -1, which the other methods treat as absent.
void CCurveWidget::resolveParameters()
{
    const QStringList wanted = parameterNames();
    m_parameters = QList<short>(wanted.size(), -1);
    m_values = QList<int>(wanted.size(), 0);
    m_minima = QList<int>(wanted.size(), 0);
    m_maxima = QList<int>(wanted.size(), 0);
    if (!m_memAPI || element < 0)
        return;
    // Find the alternative that names the bound element, then its parameters by name.
    for (const QString& name : elementNames(m_addressText)) {
        // The records hold bare pointers into these byte arrays, so the arrays must live until the
        // resolve call is done.
        std::vector<QByteArray> texts;
        for (const QString& parameterName : wanted)
            texts.push_back((name + QLatin1Char('/') + parameterName).toLatin1());
        std::vector<IMemAPI::TSymbolicAddress> table;
        for (const QByteArray& text : texts)
            table.push_back({ text.constData(), 0xFFFF, 0 });
        table.push_back({ nullptr, 0xFFFF, 0 });
        if (m_memAPI->MAPI_resolveAddressTable(table.data()) != S_OK)
            return;
        // An alternative counts when at least one of its records resolved to the bound element;
        // the first such one is taken, and names it lacks stay at -1. Element 0 matches nothing.
        const bool thisElement = std::any_of(
            table.begin(), table.end() - 1, [this](const IMemAPI::TSymbolicAddress& record) {
                return record.element == quint16(element) && record.element != 0;
            });
        if (!thisElement)
            continue;
        for (int i = 0; i < wanted.size(); ++i) {
            if (table[i].element == quint16(element))
                m_parameters[i] = short(table[i].parameter);
        }
        return;
    }
}

QList<IMemAPI::TSingleBaseAddress> CCurveWidget::extraAddresses() const
{
    QList<IMemAPI::TSingleBaseAddress> addresses;
    for (short number : m_parameters) {
        if (number < 0)
            continue;
        IMemAPI::TSingleBaseAddress address;
        address.element = element;
        address.parameter = number;
        address.channel = channel;
        addresses.append(address);
    }
    return addresses;
}

void CCurveWidget::refreshExtra()
{
    if (!m_memAPI || !memAPIReady())
        return;
    for (int i = 0; i < m_parameters.size(); ++i) {
        const short number = m_parameters.at(i);
        if (number < 0)
            continue;
        m_values[i] = m_memAPI->MAPI_getValue(element, number, channel, 0, nullptr);
        m_minima[i] = m_memAPI->MAPI_getMinValue(element, number, channel, nullptr);
        m_maxima[i] = m_memAPI->MAPI_getMaxValue(element, number, channel, nullptr);
    }
    update();
}

int CCurveWidget::parameterValue(int index, int fallback) const
{
    if (index < 0 || index >= m_parameters.size() || m_parameters.at(index) < 0)
        return fallback;
    return m_values.at(index);
}

short CCurveWidget::parameterNumber(int index) const
{
    return index >= 0 && index < m_parameters.size() ? m_parameters.at(index) : short(-1);
}

void CCurveWidget::changeParameter(int index, int value)
{
    if (index < 0 || index >= m_parameters.size() || m_parameters.at(index) < 0)
        return;
    // The limits are those refreshExtra last read: with -150 to 150 a request for 200 becomes 150.
    // If the result equals the stored value, nothing is written.
    value = std::clamp(value, m_minima.at(index), m_maxima.at(index));
    if (value == m_values.at(index))
        return;
    m_values[index] = value;
    writeAddress(element, m_parameters.at(index), channel, value);
    update();
}

void CCurveWidget::process(const quint8* rawData, int operation, quint32 extra)
{
    // For copy and paste rawData carries a QDataStream, hence the cast; with a null one, on
    // another thread or while unbound the call falls through to handleProcess.
    auto* stream = reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData));
    const bool onGuiThread = NS_Utilities::mainThreadRunning();
    if (onGuiThread && stream && isBound() && operation == kProxyCopy) {
        // Every parameter the curve shows, its own first.
        refreshExtra();
        // The widget's own parameter is written here and skipped in the loop, so it does not go
        // out twice when the curve also lists it.
        TParamInfoWriter(
            *this, m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr), stream);
        for (int i = 0; i < m_parameters.size(); ++i) {
            if (m_parameters.at(i) >= 0 && m_parameters.at(i) != parameter)
                TParamInfoWriter(*this, m_values.at(i), stream, m_parameters.at(i));
        }
        return;
    }
    if (onGuiThread && stream && isBound() && operation == kProxyPaste) {
        // Reads records until the end or the first invalid one. A record for a parameter the curve
        // does not show has already been consumed, so skipping it keeps the stream in step.
        while (!stream->atEnd()) {
            const TParamInfoReader record(stream);
            if (!record.isValid())
                break;
            const bool ours
                = record.parameter == parameter || m_parameters.contains(short(record.parameter));
            if (!ours)
                continue;
            const int low = m_memAPI->MAPI_getMinValue(element, record.parameter, channel, nullptr);
            const int high
                = m_memAPI->MAPI_getMaxValue(element, record.parameter, channel, nullptr);
            // std::clamp needs its lower bound first, so the two limits are sorted in case the
            // model gives them reversed.
            writeAddress(element, record.parameter, channel,
                std::clamp(int(record.value), std::min(low, high), std::max(low, high)));
        }
        refreshExtra();
        return;
    }
    handleProcess(rawData, operation, extra);
}

void CCurveWidget::drawBackground(QPainter& painter)
{
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
        return;
    }
    painter.fillRect(rect(), QColor(14, 22, 30));
    painter.setPen(QColor(40, 60, 76));
    // Draws the quarter lines: at a width of 200 they lie at 50, 100 and 150. Multiplying before
    // dividing keeps the rounding below one pixel.
    for (int i = 1; i < 4; ++i) {
        painter.drawLine(width() * i / 4, 0, width() * i / 4, height());
        painter.drawLine(0, height() * i / 4, width(), height() * i / 4);
    }
}
