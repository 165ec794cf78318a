// TLayerWindow and TStripGroup: a window holding one row of like channel strips whose layers
// fold away together, for any strip class.
#pragma once

#include "CCompositeAux.h"
#include "CLayerData.h"
#include "CLayerHandler.h"
#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "layerBase.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"

#include <QByteArray>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QList>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

// What a strip class gives the family:
// - a constructor (QWidget* parent, const char* name, Qt::WindowFlags flags);
// - const CLayerData& layerData() const: its layers in order, appended while it was built;
// - void setLayerNumber(int channel);
// - char modifyOverride(int layer, bool shown, unsigned foldMask): 1 shows the layer's widget,
//   0 hides it, anything else leaves it;
// - a first QFrame descendant whose size is the strip's size.
//
// The fold mask has bit k set while the k-th foldable layer shows (foldable layers are
// counted in list order, fixed ones skipped). All strips of a group come from one form, so
// the first strip tells the names and which layers fold.
template <class Strip> class TStripGroup : public QWidget {
public:
    explicit TStripGroup(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_StaticContents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // A new strip named "ChannelStrip<channel>" in parent (null: this group), placed right
    // of the strips before it.
    Strip* createStrip(QWidget* parent, int channel)
    {
        QWidget* holder = parent ? parent : this;
        const QByteArray name = "ChannelStrip" + QByteArray::number(channel);
        auto* strip = new Strip(holder, name.constData(), Qt::WindowFlags());
        strip->setAttribute(Qt::WA_StaticContents);
        if (m_stripHeight == 0 || m_stripWidth == 0) {
            takeStripSize(strip);
            m_first = strip;
            m_collapsibleMask = strip->layerData().getCollapsibleMask();
            m_names.clear();
            for (const QString& n : strip->layerData().getLayerNames())
                m_names << n.toUtf8();
        }
        if (holder == this) {
            strip->move(m_placed * m_stripWidth, 0);
            ++m_placed;
            resize(m_placed * m_stripWidth, m_laidOutHeight > 0 ? m_laidOutHeight : m_stripHeight);
        }
        strip->setLayerNumber(channel);
        return strip;
    }

    // The strip's first QFrame descendant (in creation order) gives the strip's size.
    void takeStripSize(Strip* strip)
    {
        auto* frame = strip->template findChild<QFrame*>();
        if (!frame)
            return;
        m_stripHeight = frame->height();
        m_stripWidth = frame->width();
    }

    void setLayerHidden(int k, bool hidden)
    {
        if (k >= 0 && k < 32) {
            if (hidden)
                m_foldMask &= ~(1u << k);
            else
                m_foldMask |= 1u << k;
        }
        relayoutStrips();
    }
    void setFoldMask(unsigned mask)
    {
        m_foldMask = mask;
        relayoutStrips();
    }

    // Places every strip's layers top to bottom by the fold mask; folded ones are hidden and
    // the ones below move up. A send composite takes its foldable bits at its first entry.
    void relayoutStrips()
    {
        int y = 0;
        bool anyLayer = false;
        for (Strip* strip : strips()) {
            y = 0;
            bool compositePlaced = false;
            int k = 0;
            const CLayerData& data = strip->layerData();
            const QList<QWidget*>& layers = data.getLayers();
            anyLayer = anyLayer || !layers.isEmpty();
            for (int n = 0; n < layers.size(); ++n) {
                QWidget* widget = layers[n];
                const bool foldable = n < 32 && ((m_collapsibleMask >> n) & 1u);
                const bool shown = !foldable || (k < 32 && ((m_foldMask >> k) & 1u));
                const char verdict = strip->modifyOverride(n, shown, m_foldMask);
                auto* composite = qobject_cast<CCompositeAux*>(widget);
                if (composite && composite->hasLayering()) {
                    if (!compositePlaced) {
                        // The widget marks its collapsed layers, the mask the shown ones.
                        const unsigned shownBits = k < 32 ? (m_foldMask >> k) : 0u;
                        const int count = std::min(composite->layerCount(), 8);
                        const unsigned own = (1u << count) - 1u;
                        composite->setLayerCollapsed(Q_UINT8(~shownBits & own));
                        if (composite->y() != y)
                            composite->setLayerMoved(y);
                        y += composite->height();
                        compositePlaced = true;
                    }
                } else if (verdict == 1) {
                    if (widget->y() != y)
                        widget->move(widget->x(), y);
                    y += widget->height();
                    widget->show();
                } else if (verdict == 0) {
                    widget->hide();
                }
                if (foldable)
                    ++k;
            }
        }
        // A strip class without layers keeps the height it was measured at.
        m_laidOutHeight = anyLayer ? y : m_stripHeight;
        setMaximumHeight(m_laidOutHeight);
        resize(width(), m_laidOutHeight);
    }

    // The name of the first foldable layer at or after position, which moves there; null when
    // there is none.
    const char* layerName(unsigned& position) const
    {
        if (!m_first)
            return nullptr;
        if (m_collapsibleMask != 0) {
            while (position < unsigned(m_names.size())
                && !((m_collapsibleMask >> (position % 32)) & 1u))
                ++position;
        }
        return position < unsigned(m_names.size()) ? m_names[int(position)].constData() : nullptr;
    }

    // The group's strips in creation order.
    QList<Strip*> strips() const { return this->template findChildren<Strip*>(); }
    Strip* firstStrip() const
    {
        const QList<Strip*> all = strips();
        return all.isEmpty() ? nullptr : all.first();
    }
    Strip* nextStrip(Strip* after) const
    {
        const QList<Strip*> all = strips();
        const qsizetype i = all.indexOf(after);
        return i >= 0 && i + 1 < all.size() ? all[i + 1] : nullptr;
    }

    int stripCount() const { return m_stripCount; }
    void setStripCount(int count) { m_stripCount = count; }
    int stripHeight() const { return m_stripHeight; }
    int stripWidth() const { return m_stripWidth; }
    unsigned foldMask() const { return m_foldMask; }
    unsigned collapsibleMask() const { return m_collapsibleMask; }
    // The height of the laid-out layers (the strip height before the first relayout).
    int laidOutHeight() const { return m_laidOutHeight > 0 ? m_laidOutHeight : m_stripHeight; }
    Strip* measuredStrip() const { return m_first; }

private:
    int m_stripCount = 0;
    int m_stripHeight = 0;
    int m_stripWidth = 0;
    unsigned m_foldMask = 0xFFFFFFFFu;
    unsigned m_collapsibleMask = 0;
    Strip* m_first = nullptr;
    QList<QByteArray> m_names;
    int m_placed = 0;
    int m_laidOutHeight = 0;
};

// The window: a scroll area over the strip group (as wide as the strips at most, a narrower
// window scrolls), a layerBase for the layer menus and the host's view menu.
template <class Strip> class TLayerWindow : public QScrollArea, public layerBase {
public:
    using Group = TStripGroup<Strip>;

    TLayerWindow(QWidget* parent, const char* name, Qt::WindowFlags flags, int stripCount,
        const QString& caption, int firstChannel)
        : QScrollArea(parent)
        , layerBase(QString::fromLatin1(name ? name : ""))
        , m_firstChannel(firstChannel)
    {
        setWindowFlags(windowFlags() | flags);
        setAttribute(Qt::WA_StaticContents);
        if (name)
            setObjectName(QLatin1String(name));
        setWindowTitle(caption);
        setFrameShape(QFrame::NoFrame);
        setLineWidth(0);
        setWidgetResizable(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_group = new Group(nullptr);
        m_group->setObjectName(QStringLiteral("stripGroup"));
        m_group->setStripCount(stripCount);
        for (int i = 0; i < stripCount; ++i)
            m_group->createStrip(nullptr, firstChannel + i);
        setWidget(m_group);
        setMaximumSize(m_group->stripWidth() * stripCount, m_group->stripHeight());
        resize(maximumSize());
        m_handler = new CLayerHandler(this);
    }
    ~TLayerWindow() override
    {
        delete takeWidget();
        m_group = nullptr;
        delete m_handler;
        m_handler = nullptr;
    }

    const char* nextLayerName(unsigned& position) const override
    {
        return m_group ? m_group->layerName(position) : nullptr;
    }
    bool isLayerHidden(int k) const override
    {
        return m_group && k >= 0 && k < 32 && !((m_group->foldMask() >> k) & 1u);
    }
    bool isLayerFoldable(int n) const override
    {
        return m_group && n >= 0 && n < 32 && ((m_group->collapsibleMask() >> n) & 1u);
    }
    void setLayerHidden(int k, bool hidden) override
    {
        if (!m_group)
            return;
        m_group->setLayerHidden(k, hidden);
        refit();
    }
    int stripCount() const override { return m_group ? m_group->stripCount() : 0; }
    void setBitMask(unsigned mask) override
    {
        if (!m_group || m_group->foldMask() == mask)
            return;
        m_group->setFoldMask(mask);
        refit();
    }
    unsigned getBitMask() const override { return m_group ? m_group->foldMask() : 0; }
    CLayerHandler* layerHandler() const override { return m_handler; }

    // setBitMask from any thread: off the GUI thread the mask is posted to it and applied in
    // posting order; a window gone by then is left alone.
    void marshalSetBitMask(unsigned mask)
    {
        if (NS_Utilities::mainThreadRunning()) {
            setBitMask(mask);
            return;
        }
        if (CAppServer::s_marshallDispatcher)
            QCoreApplication::postEvent(CAppServer::s_marshallDispatcher,
                new TMarshallEvent(this, &TLayerWindow::applyPostedMask, mask));
        else
            QMetaObject::invokeMethod(
                this, [this, mask] { setBitMask(mask); }, Qt::QueuedConnection);
    }

    // Binds the strips (every descendant of the group inheriting className when list is null)
    // with index firstIndex, firstIndex + step, ... from left to right.
    void connectStrips(IMemAPI* api, const char* className, int firstIndex, int step,
        const QObjectList* list = nullptr)
    {
        if (!api)
            return;
        QObjectList found;
        if (!list && m_group) {
            for (QObject* object : m_group->template findChildren<QObject*>()) {
                if (object->inherits(className))
                    found << object;
            }
        }
        const QObjectList& objects = list ? *list : found;
        int index = firstIndex;
        for (QObject* object : objects) {
            api->MAPI_connectWidgets(object, quint16(index));
            index += step;
        }
    }

    Group* stripGroup() const { return m_group; }
    int firstChannel() const { return m_firstChannel; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // Narrower than its strips, the window scrolls sideways: its height makes room for
        // the bar below the strips (and gives it back), once the resize has run its course.
        if (m_group && sidewaysBarShown() != m_barInHeight)
            postRefit();
        // A frame dragged at its edge keeps the height it had when the drag began: the window
        // takes its own height back once the frame is let go, so the bar never covers the
        // strips.
        if (QMdiSubWindow* frame = followingFrame(); frame && !m_watchingFrame) {
            m_watchingFrame = true;
            frame->installEventFilter(this);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_group && watched == parentWidget() && event->type() == QEvent::MouseButtonRelease
            && height() != fittedHeight() && frameFollows())
            postRefit();
        return QScrollArea::eventFilter(watched, event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!event || !m_handler)
            return;
        setFocus(Qt::OtherFocusReason);
        m_handler->executeLayerMenu(this, event->globalPos());
    }

private:
    bool sidewaysBarShown() const { return width() < m_group->width(); }
    // One refit after the events already queued.
    void postRefit()
    {
        if (m_refitPosted)
            return;
        m_refitPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_refitPosted = false;
                if (m_group)
                    fitHeight();
            },
            Qt::QueuedConnection);
    }
    // A fold's refit, with the window's repaints held until it has its new height and then
    // painted whole: layers that moved down would otherwise keep the picture they had.
    void refit()
    {
        setUpdatesEnabled(false);
        fitHeight();
        setUpdatesEnabled(true);
    }
    // The group's laid-out height, and the sideways scroll bar's below it while that shows.
    int fittedHeight() const
    {
        return m_group->laidOutHeight()
            + (sidewaysBarShown() ? horizontalScrollBar()->sizeHint().height() : 0);
    }
    // The workspace frame the window sits in, unless it is maximised or minimised.
    QMdiSubWindow* followingFrame() const
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
        return frame && !frame->isMaximized() && !frame->isMinimized() ? frame : nullptr;
    }
    bool frameFollows() const { return followingFrame() != nullptr; }
    // The window takes its fitted height; its width stays. In a workspace frame the frame
    // follows, so that no layer is cut off and no empty band is left below them.
    void fitHeight()
    {
        m_barInHeight = sidewaysBarShown();
        const int height = fittedHeight();
        setMaximumHeight(height);
        resize(width(), height);
        if (QMdiSubWindow* frame = followingFrame()) {
            const QMargins decoration = frame->contentsMargins();
            frame->resize(frame->width(), height + decoration.top() + decoration.bottom());
        }
    }
    static void applyPostedMask(QObject* target, unsigned mask)
    {
        if (auto* window = dynamic_cast<TLayerWindow*>(target))
            window->marshalSetBitMask(mask);
    }

    Group* m_group = nullptr;
    CLayerHandler* m_handler = nullptr;
    int m_firstChannel = 0;
    bool m_barInHeight = false; // the height counts the sideways scroll bar
    bool m_refitPosted = false;
    bool m_watchingFrame = false; // for the release that ends a drag of its edge
};
