// Image buttons over one console parameter.
#include "COnOffButton.h"

#include "CSimpleNotifier.h"

#include <QEvent>
#include <QPainter>

// Shows a parameter, a selection or its own state as one of several sub-images, and turns a press
// or a click into a new value. The action depends on what the button is attached to: a selection
// comes first and is only told through valueChanged, a bound parameter is written, and an
// unattached button flips itself. Incoming values pass through showValue or setNonBoolValue to
// setShownState, the one place where m_on changes. Painting then takes the sub-image from
// stateImage, which also looks at the pressed and enabled states.
COnOffButton::COnOffButton(QWidget* parent, const char* name)
    : QPushButton(parent)
    , CMemProxyWidget(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::NoFocus);
    // Qt's own checked state stays unused; m_on holds the state, and setShownState emits toggled
    // itself.
    setCheckable(false);
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_trigger == 0)
            act();
        // Repainted even when the press does not act, because the picture can depend on isDown.
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_trigger != 0)
            act();
    });
    connect(this, &QAbstractButton::released, this, [this] { update(); });
}

COnOffButton::~COnOffButton()
{
    releaseRegistration();
}

void COnOffButton::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    pictureChanged();
}

void COnOffButton::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    pictureChanged();
}

void COnOffButton::setSubImages(int count)
{
    m_strip.setSubImages(count);
    pictureChanged();
}

void COnOffButton::setImageCategories(int count)
{
    m_strip.setCategories(count);
    pictureChanged();
}

void COnOffButton::pictureChanged()
{
    // Outside its picture the button is not there: clicks reach the control below it.
    const QRect picture = pictureRect();
    if (picture == rect())
        clearMask();
    else
        setMask(QRegion(picture));
    // The size hint is the picture's size, so layouts have to ask for it again.
    updateGeometry();
    update();
}

void COnOffButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    pictureChanged();
}

void COnOffButton::setImagesSwapped(bool swapped)
{
    m_swapped = swapped;
    update();
}

void COnOffButton::setHasDisableImage(bool has)
{
    m_hasDisableImage = has;
    update();
}

void COnOffButton::setBoolClipValue(int value)
{
    m_clipValue = value;
    // The same parameter value can mean on or off under another clip value: 2 is on with clip
    // value 3 and off with 2.
    if (isBound())
        showValue(m_value);
}

void COnOffButton::setInvertedLogic(bool inverted)
{
    m_inverted = inverted;
    if (isBound())
        showValue(m_value);
}

void COnOffButton::setCurrentImage(int n)
{
    m_currentImage = n;
    update();
}

void COnOffButton::setSelectionObject(CSimpleNotifier* selection)
{
    m_selection = selection;
}

void COnOffButton::setOn(bool on)
{
    // Switching on only announces the value, 2 for clip value 3; the button lights when the
    // selection answers through setNonBoolValue. Switching off changes the display alone.
    if (m_selection) {
        if (on)
            emit valueChanged(std::max(m_clipValue, 1) - 1);
        else
            setShownState(false);
        return;
    }
    if (isBound()) {
        // Inverted logic counts only without a clip value: on is then written as 0 and off as 1.
        if (m_clipValue <= 0 && m_inverted)
            writeButtonValue(on ? 0 : 1);
        else
            writeButtonValue(on ? (m_clipValue > 0 ? m_clipValue - 1 : 1) : 0);
        return;
    }
    setShownState(on);
}

void COnOffButton::toggle()
{
    setOn(!m_on);
}

void COnOffButton::setNonBoolValue(int value)
{
    setShownState(value == std::max(m_clipValue, 1) - 1);
}

void COnOffButton::process(const quint8* rawData, int operation, quint32 extra)
{
    handleProcess(rawData, operation, extra);
}

QRect COnOffButton::pictureRect() const
{
    if (m_strip.isNull())
        return rect();
    // A picture larger than the button is cut to the button, so the mask and the click area never
    // reach outside it.
    return QRect(QPoint(0, 0), m_strip.frameSize()).intersected(rect());
}

QSize COnOffButton::sizeHint() const
{
    if (!m_strip.isNull())
        return m_strip.frameSize();
    return QPushButton::sizeHint();
}

bool COnOffButton::hitButton(const QPoint& pos) const
{
    return pictureRect().contains(pos);
}

void COnOffButton::showValue(int value)
{
    // With clip value 3 only a parameter of 2 is on. Without one, the inequality flips the result
    // when the logic is inverted.
    setShownState(m_clipValue > 0 ? value == m_clipValue - 1 : (value != 0) != m_inverted);
}

void COnOffButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

int COnOffButton::stateImage() const
{
    // In a strip of several categories the same number picks the category in drawFace, so the
    // state still chooses the sub-image here.
    if (m_currentImage >= 0 && m_strip.categories() <= 1)
        return m_currentImage;
    const int count = m_strip.subImages();
    if (count <= 1)
        return 0;
    // A push button shows its "on" picture while it is held down.
    int state = (m_on || (!m_toggle && isDown())) ? 1 : 0;
    // Swapping exchanges off and on only; the disabled and pressed images below keep their places.
    if (m_swapped)
        state = 1 - state;
    if (count >= 3) {
        // Disabled and on takes image 3 when the strip has four images; with three, both states
        // share image 2.
        if (!isEnabled() && m_hasDisableImage)
            return (count >= 4 && m_on) ? 3 : 2;
        if (isDown() && !m_hasDisableImage)
            return 2;
    }
    return state;
}

void COnOffButton::drawFace(QPainter& painter, const QString& text)
{
    const int category = m_strip.categories() > 1 ? std::max(m_currentImage, 0) : 0;
    const QPixmap picture = m_strip.frame(stateImage(), category);
    // Greying is for strips without a disabled picture of their own, which would otherwise be
    // dimmed twice.
    const bool drawnDisabled = !isEnabled() && !(m_hasDisableImage && m_strip.subImages() >= 3);
    if (!picture.isNull()) {
        if (drawnDisabled)
            NS_Widgets::drawGreyed(painter, QPoint(0, 0), picture);
        else
            painter.drawPixmap(0, 0, picture);
    } else {
        // The outline is drawn with a pen and reaches one pixel past the rectangle on the right
        // and below, so the face is made one smaller.
        const QRect face = rect().adjusted(0, 0, -1, -1);
        painter.setPen(isEnabled() ? QColor(120, 130, 150) : QColor(80, 80, 80));
        painter.setBrush(NS_Widgets::fallbackFace(m_on || isDown(), isEnabled()));
        painter.drawRoundedRect(face, 2, 2);
        if (!isEnabled()) {
            // Hatched, so that a disabled button reads as such in any state.
            painter.setBrush(QBrush(QColor(150, 150, 150, 90), Qt::BDiagPattern));
            painter.drawRoundedRect(face, 2, 2);
        }
    }
    if (!text.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText).isValid() && isEnabled()
                ? palette().color(QPalette::ButtonText)
                : NS_Widgets::fallbackText(isEnabled()));
        painter.setFont(font());
        painter.drawText(pictureRect(), Qt::AlignCenter, text);
    }
}

void COnOffButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFace(painter, text());
}

std::optional<int> COnOffButton::clickValue() const
{
    // With clip value 3 a click writes 2. A button already on writes nothing, as another button
    // sharing the parameter takes over, unless an off state lets it write 0.
    if (m_clipValue > 0) {
        if (!m_on)
            return m_clipValue - 1;
        return m_hasOffState ? std::optional<int>(0) : std::nullopt;
    }
    // The comparison is true while the parameter is not 0: a normal button that is on writes 0, an
    // inverted one that is on writes 1.
    return (m_on != m_inverted) ? 0 : 1;
}

void COnOffButton::setShownState(bool on)
{
    // Setting the state it already has emits nothing, which also ends a loop between connected
    // buttons.
    if (on == m_on)
        return;
    m_on = on;
    update();
    emit toggled(on);
    emit stateChanged(on ? 2 : 0);
}

void COnOffButton::writeButtonValue(int value)
{
    // Not clamped to the parameter's range: the value the button stands for is the model's
    // to accept.
    if (value == m_value || !writeAddress(element, parameter, channel, value))
        return;
    // Reached only after an accepted write, so a refused one leaves the value, the picture and the
    // listeners as they were.
    m_value = value;
    showValue(value);
    emit valueChanged(value);
}

void COnOffButton::act()
{
    if (m_selection) {
        emit valueChanged(std::max(m_clipValue, 1) - 1);
        return;
    }
    if (isBound()) {
        // An empty result means that the click has nothing to write.
        if (const std::optional<int> target = clickValue())
            writeButtonValue(*target);
        return;
    }
    // An unbound push button keeps its state and shows itself on only while held down.
    if (m_toggle)
        setShownState(!m_on);
}
