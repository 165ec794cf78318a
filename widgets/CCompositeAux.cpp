// Send blocks and their sends.
#include "CCompositeAux.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMostChildren = 64;
// Fixed marks are kept for at most this many send positions.
constexpr int kMostPositions = 256;
// m_collapsed is a quint8 with one bit per layer, so a layer at index 8 or above has no bit and
// counts as open. Testing the index against this first also keeps the shift by j within range.
constexpr int kLayerBits = 8;
// The value table of send levels ("-\u221EdB" to "+10.00dB").
constexpr int kSendLevelTable = 3;
// How much of an off send's level shows.
constexpr double kOffSendOpacity = 0.35;

// A missing entry and one that is not a whole number both give the fallback, because ok stays
// false for them. For "8;x" entry 0 gives 8, while entries 1 and 2 give the fallback. The index
// must not be negative.
int listEntry(const QStringList& list, int i, int fallback)
{
    bool ok = false;
    const int value = i < list.size() ? list[i].trimmed().toInt(&ok) : 0;
    return ok ? value : fallback;
}

// Empty parts are dropped before trimming, so "8;;4" becomes two entries and the 4 moves up to
// index 1, whereas "8; ;4" keeps an empty middle entry that listEntry turns into its fallback.
QStringList splitList(const QString& list)
{
    QStringList parts = list.split(';', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    return parts;
}

} // namespace

// --- CAuxChild ---------------------------------------------------------------------------

CAuxChild::CAuxChild(CCompositeAux* composite, int number)
    : QWidget(composite)
    , CMemProxyWidget(this)
    , m_composite(composite)
    , m_number(number)
{
    setObjectName(QStringLiteral("AuxChild%1").arg(number));
    setFocusPolicy(Qt::NoFocus);
}

CAuxChild::~CAuxChild()
{
    releaseRegistration();
}

void CAuxChild::setFixedLevel(bool fixed)
{
    if (fixed == m_fixed)
        return;
    m_fixed = fixed;
    update();
}

CAuxChild::Picture CAuxChild::picture() const
{
    if (m_fixed)
        return m_pre ? NailPre : NailPost;
    if (m_on)
        return m_pre ? OnPre : OnPost;
    return m_pre ? OffPre : OffPost;
}

QString CAuxChild::currentText() const
{
    return valueText(m_composite ? m_composite->publicSetting() : kSendLevelTable, m_value);
}

// An empty or reversed range lights nothing, which also avoids dividing by zero. With a height of
// 100, a range of 0 to 200 and a value of 50 the share is 0.25, so 25 rows are lit. The clamp
// covers a value outside the range.
int CAuxChild::litHeight() const
{
    if (m_maximum <= m_minimum)
        return 0;
    const double share = double(m_value - m_minimum) / double(m_maximum - m_minimum);
    return std::clamp(int(std::lround(height() * share)), 0, height());
}

void CAuxChild::applyConnection(int index)
{
    TMemProxy::applyConnection(index);
    // Relayout reads this through placeable(), so it has to be set before the composite is told;
    // in a layered block a send that did not connect is then hidden.
    m_unresolved = !m_connected;
    if (m_composite) {
        m_composite->noteBinding(m_memAPI, index);
        m_composite->relayout();
    }
}

void CAuxChild::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

QList<IMemAPI::TSingleBaseAddress> CAuxChild::extraAddresses() const
{
    QList<IMemAPI::TSingleBaseAddress> addresses;
    for (int before : { 2, 1 }) {
        if (parameter - before < 0)
            continue;
        IMemAPI::TSingleBaseAddress address;
        address.element = element;
        address.parameter = short(parameter - before);
        address.channel = channel;
        addresses.append(address);
    }
    return addresses;
}

void CAuxChild::refreshExtra()
{
    // Below parameter 2 there is no room for both switches in front of the level, so m_on and
    // m_pre keep the values they had.
    if (!isBound() || parameter < 2)
        return;
    m_on = m_memAPI->MAPI_getValue(element, short(parameter - 2), channel, 0, nullptr) != 0;
    m_pre = m_memAPI->MAPI_getValue(element, short(parameter - 1), channel, 0, nullptr) != 0;
}

void CAuxChild::showValue(int value)
{
    m_value = value;
    update();
}

void CAuxChild::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto face = [this](Picture picture) {
        return m_composite ? m_composite->sendImage(picture).frame(0) : QPixmap();
    };
    if (!isEnabled())
        painter.setOpacity(0.55);
    if (m_fixed) {
        // A fixed send has no level of its own to show.
        const QPixmap nail = face(picture());
        if (!nail.isNull())
            painter.drawPixmap(rect(), nail);
        else
            painter.fillRect(rect(), QColor(24, 26, 30));
        return;
    }
    const QPixmap unlit = face(m_pre ? OffPre : OffPost);
    const QPixmap lit = face(m_pre ? OnPre : OnPost);
    if (!unlit.isNull())
        painter.drawPixmap(rect(), unlit);
    else
        painter.fillRect(rect(), QColor(24, 26, 30));
    const int level = litHeight();
    if (level > 0) {
        painter.save();
        // The lit picture is still scaled to the whole rect and the clip cuts it, so its rows line
        // up with the unlit picture below.
        painter.setClipRect(QRect(0, height() - level, width(), level));
        // Multiplying keeps the dimming of a disabled widget: an off send that is also disabled is
        // drawn at 0.55 * 0.35, about 0.19.
        if (!m_on)
            painter.setOpacity(painter.opacity() * kOffSendOpacity);
        if (!lit.isNull())
            painter.drawPixmap(rect(), lit);
        else
            painter.fillRect(rect().adjusted(1, 0, -1, 0), QColor(80, 210, 90));
        painter.restore();
    }
    if (unlit.isNull()) {
        painter.setPen(m_pre ? QColor(230, 170, 60) : QColor(90, 110, 140));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CAuxChild::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_fixed) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // The drag is measured from this row and value instead of from the last move, so rounding does
    // not add up and going back to the start row asks for the start value again.
    m_dragStartY = event->position().toPoint().y();
    m_dragStartValue = m_value;
    if (m_composite) {
        emit m_composite->alternativeDisplayBegin();
        emit m_composite->textualValueChange(currentText());
    }
    event->accept();
}

void CAuxChild::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // A drag over the send's own height covers its whole range, as a fader's travel does.
    const int pixels = m_dragStartY - event->position().toPoint().y();
    // The first and last rows are height - 1 apart, and max avoids a division by zero on a one-row
    // send. With a height of 101 and a range of 0 to 200 a pixel is worth 2, so dragging up by 10
    // rows adds 20.
    const double perPixel = double(m_maximum - m_minimum) / std::max(1, height() - 1);
    stepTo(m_dragStartValue + int(std::lround(pixels * perPixel)));
}

void CAuxChild::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0 || m_fixed) {
        event->ignore();
        return;
    }
    stepTo(m_value + notches);
    event->accept();
}

void CAuxChild::stepTo(int value)
{
    const int before = m_value;
    changeValue(value);
    // The value is compared after changeValue, so a step that leaves it as it was sends no text.
    if (m_value != before && m_composite)
        emit m_composite->textualValueChange(currentText());
}

void CAuxChild::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    if (m_composite)
        emit m_composite->alternativeDisplayEnd();
}

// --- CCompositeAux -----------------------------------------------------------------------

CCompositeAux::CCompositeAux(QWidget* parent, const char* name)
    : QWidget(parent)
    , m_textTable(kSendLevelTable)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CCompositeAux::~CCompositeAux() = default;

void CCompositeAux::setNamedAddress(const QString& address)
{
    m_address = address;
    rebuildAddresses();
}

void CCompositeAux::setNumChildren(int count)
{
    count = std::clamp(count, 0, kMostChildren);
    while (m_children.size() > count)
        delete m_children.takeLast();
    while (m_children.size() < count) {
        auto* child = new CAuxChild(this, int(m_children.size()) + 1);
        // The child is not in the list yet, so the list size is its 0-based position; marks set
        // before the child existed take effect here.
        child->setFixedLevel(m_marksApply && isFixed(int(m_children.size())));
        m_children.append(child);
        // The address has to be in place before bindChild, which connects the child at once when
        // the window is already bound. The child is in m_children by then, so a relayout during
        // its binding also places it.
        child->setNamedAddress(childAddress(child->number()));
        bindChild(child);
    }
    relayout();
}

void CCompositeAux::setSeparation(int pixels)
{
    m_separation = std::max(1, pixels);
    relayout();
}

void CCompositeAux::setMargin(int pixels)
{
    m_margin = std::max(0, pixels);
    relayout();
}

void CCompositeAux::setHeaderHeight(int pixels)
{
    m_headerHeight = std::max(0, pixels);
    relayout();
}

void CCompositeAux::setTopBand(int pixels)
{
    m_topBand = std::max(0, pixels);
    relayout();
}

void CCompositeAux::setAddressingMode(int mode)
{
    m_mode = mode;
    rebuildAddresses();
}

void CCompositeAux::setChildIndexStart(int start)
{
    m_indexStart = std::max(1, start);
    rebuildAddresses();
}

void CCompositeAux::setHeaderList(const QString& list)
{
    m_headerList = splitList(list);
    relayout();
}

void CCompositeAux::setLayerList(const QString& list)
{
    m_layerList = splitList(list);
    relayout();
}

void CCompositeAux::setPixmapName(const QString& name)
{
    m_background.setImage(name);
    update();
}

void CCompositeAux::setSendImages(const QString& list)
{
    // Unlike splitList this keeps empty parts, because the position picks the picture: in "a;;c"
    // the third name stays OnPre. Pictures past the end of the list get an empty name.
    m_sendNames = list.split(';');
    for (int i = 0; i < CAuxChild::PictureCount; ++i)
        m_sendImages[i].setImage(i < m_sendNames.size() ? m_sendNames[i].trimmed() : QString());
    for (CAuxChild* child : std::as_const(m_children))
        child->update();
}

void CCompositeAux::setSendImage(int picture, const QPixmap& pixmap)
{
    if (picture < 0 || picture >= CAuxChild::PictureCount)
        return;
    m_sendImages[picture].setImage(pixmap);
    for (CAuxChild* child : std::as_const(m_children))
        child->update();
}

QString CCompositeAux::childAddress(int number) const
{
    if (!m_address.contains(QLatin1String("%1")))
        return m_address;
    // With an index start of 9, child 3 is send 11. Modes other than 2 fill in 11; mode 2 fills in
    // 10 as "0A".
    const int send = m_indexStart - 1 + number;
    if (m_mode == 2)
        return m_address.arg(QStringLiteral("%1").arg(send - 1, 2, 16, QLatin1Char('0')).toUpper());
    return m_address.arg(send);
}

void CCompositeAux::rebuildAddresses()
{
    for (CAuxChild* child : std::as_const(m_children)) {
        child->setNamedAddress(childAddress(child->number()));
        bindChild(child);
    }
}

void CCompositeAux::noteBinding(IMemAPI* model, int index)
{
    m_model = model;
    m_index = index;
}

void CCompositeAux::bindChild(CAuxChild* child)
{
    // Before the window's first binding the walk binds the children; after it a new or
    // re-addressed child binds at once for the window index the others had.
    if (m_model && m_index >= 0)
        m_model->MAPI_connectProxy(child, m_index);
}

void CCompositeAux::setFixed(bool fixed, int first, int count)
{
    if (count <= 0 || first >= kMostPositions)
        return;
    // A negative first cuts the run short instead of shifting it: first -2 with count 5 marks
    // positions 0 to 2.
    const int begin = std::max(0, first);
    const int end = std::min(kMostPositions, first + count);
    if (begin >= end)
        return;
    if (m_fixed.size() < end)
        m_fixed.resize(end);
    for (int i = begin; i < end; ++i) {
        // The mark is stored even while marks do not apply, so setFixedMarksApply(true) can bring
        // it back.
        m_fixed[i] = fixed;
        if (i < m_children.size())
            m_children[i]->setFixedLevel(m_marksApply && fixed);
    }
}

void CCompositeAux::setFixedMarksApply(bool apply)
{
    m_marksApply = apply;
    for (int i = 0; i < m_children.size(); ++i)
        m_children[i]->setFixedLevel(apply && isFixed(i));
}

bool CCompositeAux::isFixed(int position) const
{
    return position >= 0 && position < m_fixed.size() && m_fixed[position];
}

int CCompositeAux::layerOf(int childIndex) const
{
    int first = 0;
    for (int j = 0; j < m_headerList.size(); ++j) {
        first += std::max(0, listEntry(m_headerList, j, 0));
        if (childIndex < first)
            return j;
    }
    return -1;
}

// With a top band of 10, headers of 14, a layer list of "100;80" and bit 0 set this gives 10 + 14
// + 80 = 104.
int CCompositeAux::layersHeight() const
{
    int total = m_topBand;
    for (int j = 0; j < m_layerList.size(); ++j) {
        const bool collapsed = j < kLayerBits && ((m_collapsed >> j) & 1u);
        total += collapsed ? m_headerHeight : std::max(0, listEntry(m_layerList, j, 0));
    }
    return total;
}

// Recomputes the children's geometry from the lists, the sizes and the collapsed bits, so the
// setters that change one of these call it. Without both lists the children share one row that
// fills the height left below the header; otherwise the layer list decides how many rows there are
// and the header list how many children each takes.
void CCompositeAux::relayout()
{
    if (m_layerList.isEmpty() || m_headerList.isEmpty()) {
        // One row of every child below the header.
        const int h = std::max(1, height() - m_topBand - m_headerHeight);
        for (int i = 0; i < m_children.size(); ++i)
            m_children[i]->setGeometry(
                m_margin + i * m_separation, m_topBand + m_headerHeight, m_separation - 1, h);
        return;
    }
    int top = m_topBand;
    int first = 0;
    for (int j = 0; j < m_layerList.size(); ++j) {
        const int count = std::max(0, listEntry(m_headerList, j, 0));
        const bool collapsed = j < kLayerBits && ((m_collapsed >> j) & 1u);
        const int full = std::max(0, listEntry(m_layerList, j, 0));
        // A layer of 100 with headers of 14 gives children of 85 rows, leaving one free row before
        // the next header. A collapsed layer keeps this size for its hidden children.
        const int childHeight = std::max(1, full - m_headerHeight - 1);
        for (int k = 0; k < count && first + k < m_children.size(); ++k) {
            CAuxChild* child = m_children[first + k];
            child->setGeometry(
                m_margin + k * m_separation, top + m_headerHeight, m_separation - 1, childHeight);
            child->setVisible(!collapsed && child->placeable());
        }
        // Advances by the listed count even when fewer children exist, so a layer's first child
        // index depends on the header list alone and agrees with the numbers paintEvent writes.
        first += count;
        top += collapsed ? m_headerHeight : full;
    }
    // Children beyond the layers have no place.
    for (int i = first; i < m_children.size(); ++i)
        m_children[i]->hide();
    update();
}

void CCompositeAux::setLayerCollapsed(Q_UINT8 bits)
{
    m_collapsed = bits;
    relayout();
    if (!m_layerList.isEmpty())
        resize(width(), layersHeight()); // at once: the family adds the new height
    // Sent after the resize, so a slot that reads the height of a layered block already sees the
    // folded one.
    emit layerChanged(bits);
}

void CCompositeAux::setLayerMoved(int y)
{
    move(x(), y);
    emit layerMoved(y);
}

void CCompositeAux::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap background = m_background.frame(0);
    if (!background.isNull()) {
        painter.drawPixmap(0, 0, background);
    } else {
        painter.fillRect(rect(), QColor(36, 38, 44));
    }
    // The layers' headers: a rule and the numbers of its sends.
    int top = m_topBand;
    int first = 0;
    painter.setFont(NS_Widgets::fittingFont(font().family(), std::max(6, m_headerHeight - 2)));
    for (int j = 0; j < m_layerList.size(); ++j) {
        const int count = std::max(0, listEntry(m_headerList, j, 0));
        const bool collapsed = j < kLayerBits && ((m_collapsed >> j) & 1u);
        if (background.isNull()) {
            painter.setPen(QColor(90, 96, 110));
            painter.drawLine(0, top, width() - 1, top);
            painter.setPen(NS_Widgets::fallbackText(isEnabled()));
            // With an index start of 1 and 8 sends in the layers above, a layer of 8 is titled
            // "9-16"; a layer without sends has no numbers.
            const QString title = count > 0 ? QStringLiteral("%1-%2")
                                                  .arg(m_indexStart + first)
                                                  .arg(m_indexStart + first + count - 1)
                                            : QString();
            painter.drawText(QRect(2, top, width() - 4, m_headerHeight), Qt::AlignCenter,
                collapsed ? title + QStringLiteral(" +") : title);
        }
        first += count;
        top += collapsed ? m_headerHeight : std::max(0, listEntry(m_layerList, j, 0));
    }
}
