// A block of send controls: like children over one address with "%1", grouped in layers that
// the strip's layer windows fold and move.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

class CCompositeAux;

// The Qt 3 name of the layer bits' type, as the forms' connections spell it.
using Q_UINT8 = quint8;

// One send: its level (the bound parameter), on (two parameters before) and pre/post (one
// before). Its picture is lit from the bottom up to the level (nothing at the lowest level):
// the on picture while the send is on, the same picture dimmed while it is off, over the off
// picture. A vertical drag over the send's height sets the level across its range, the wheel
// steps it; a fixed send shows its nail image and takes neither.
class CAuxChild : public QWidget, public CMemProxyWidget {
    Q_OBJECT
public:
    // The six send pictures, in the order the forms give them.
    enum Picture { OnPost, OffPre, OnPre, OffPost, NailPost, NailPre, PictureCount };

    CAuxChild(CCompositeAux* composite, int number);
    ~CAuxChild() override;

    // 1-based place in the composite.
    int number() const { return m_number; }
    bool isOn() const { return m_on; }
    bool isPre() const { return m_pre; }
    void setFixedLevel(bool fixed);
    bool isFixedLevel() const { return m_fixed; }
    Picture picture() const;
    QString currentText() const;
    // The rows of the picture the level lights, from the bottom.
    int litHeight() const;

    // Records the window index with the composite, shows or hides the send.
    void applyConnection(int index) override;
    // Not hidden for an address that did not resolve, nor in a collapsed layer.
    bool placeable() const { return !m_unresolved; }

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showValue(int value) override;
    QList<IMemAPI::TSingleBaseAddress> extraAddresses() const override;
    void refreshExtra() override;

private:
    // Writes a level the user's drag or wheel gives and shows its text.
    void stepTo(int value);

    CCompositeAux* m_composite;
    int m_number;
    bool m_on = false;
    bool m_pre = false;
    bool m_fixed = false;
    bool m_unresolved = false;
    bool m_dragging = false;
    int m_dragStartY = 0;
    int m_dragStartValue = 0;
};

// Children are laid out in layers: layer j holds the header list's j-th count of children in
// a row (separation pixels apart, after the margin) below a header of header height; its
// height is the layer list's j-th entry, only the header while the layer is collapsed.
// Addressing modes 0 and 1 fill "%1" with the send number (child index start - 1 + child);
// mode 2 with that number - 1 as a two-digit hexadecimal channel code.
class CCompositeAux : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int numChildren READ numChildren WRITE setNumChildren)
    Q_PROPERTY(int separation READ separation WRITE setSeparation)
    Q_PROPERTY(int margin READ margin WRITE setMargin)
    Q_PROPERTY(int headerHeight READ headerHeight WRITE setHeaderHeight)
    Q_PROPERTY(int addressingMode READ addressingMode WRITE setAddressingMode)
    Q_PROPERTY(int childIndexStart READ childIndexStart WRITE setChildIndexStart)
    Q_PROPERTY(QString headerList READ headerList WRITE setHeaderList)
    Q_PROPERTY(QString layerList READ layerList WRITE setLayerList)
    Q_PROPERTY(QString pixmap READ pixmapName WRITE setPixmapName)
    Q_PROPERTY(QString sendImages READ sendImages WRITE setSendImages)
    Q_PROPERTY(int publicSetting READ publicSetting WRITE setPublicSetting)
    Q_PROPERTY(int topBand READ topBand WRITE setTopBand)
public:
    explicit CCompositeAux(QWidget* parent = nullptr, const char* name = nullptr);
    ~CCompositeAux() override;

    QString namedAddress() const { return m_address; }
    void setNamedAddress(const QString& address);
    int numChildren() const { return int(m_children.size()); }
    void setNumChildren(int count);
    int separation() const { return m_separation; }
    void setSeparation(int pixels);
    int margin() const { return m_margin; }
    void setMargin(int pixels);
    int headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(int pixels);
    // A band above the first layer (for a control of the block, such as a source pop-up); it
    // counts in the layers' height, folded or not.
    int topBand() const { return m_topBand; }
    void setTopBand(int pixels);
    int addressingMode() const { return m_mode; }
    void setAddressingMode(int mode);
    int childIndexStart() const { return m_indexStart; }
    void setChildIndexStart(int start);
    QString headerList() const { return m_headerList.join(';'); }
    void setHeaderList(const QString& list);
    QString layerList() const { return m_layerList.join(';'); }
    void setLayerList(const QString& list);
    QString pixmapName() const { return m_background.name(); }
    void setPixmapName(const QString& name);
    // The six send pictures, ";"-separated (see CAuxChild::Picture).
    QString sendImages() const { return m_sendNames.join(';'); }
    void setSendImages(const QString& list);
    void setSendImage(int picture, const QPixmap& pixmap);
    const CImageStrip& sendImage(int picture) const { return m_sendImages[picture]; }
    // The forms' integer setting: the value table of the sends' texts (the read-out while a
    // send is touched); the send level table unless a form gives another.
    int publicSetting() const { return m_textTable; }
    void setPublicSetting(int table) { m_textTable = table; }

    CAuxChild* child(int i) const { return i >= 0 && i < numChildren() ? m_children[i] : nullptr; }
    // The address a child (1-based) binds.
    QString childAddress(int number) const;

    // Marks count sends from first (0-based) as of fixed level; positions beyond the present
    // children are kept for when they come.
    void setFixed(bool fixed, int first, int count);
    // The mark of a position, whether the sends shown take it or not.
    bool isFixed(int position) const;
    // Whether the sends shown take the marks: not while they are sends of another kind than
    // the marks are for (matrix sends in place of mix sends); the marks are kept either way.
    void setFixedMarksApply(bool apply);
    bool fixedMarksApply() const { return m_marksApply; }

    bool hasLayering() const { return m_layerList.size() > 1; }
    int layerCount() const { return int(m_layerList.size()); }
    // The height the layers take, collapsed ones as their header.
    int layersHeight() const;
    quint8 collapsedLayers() const { return m_collapsed; }

    // A child's binding as it happened: new children bind at once with the same index.
    void noteBinding(IMemAPI* model, int index);

public slots:
    void setLayerCollapsed(Q_UINT8 bits);
    void setLayerMoved(int y);

signals:
    void layerChanged(Q_UINT8 bits);
    void layerMoved(int y);
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();
    void textualValueChange(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CAuxChild;
    void rebuildAddresses();
    void relayout();
    void bindChild(CAuxChild* child);
    int layerOf(int childIndex) const;

    QVector<CAuxChild*> m_children;
    QString m_address;
    int m_separation = 9;
    int m_margin = 15;
    int m_headerHeight = 14;
    int m_topBand = 0;
    int m_mode = 0;
    int m_indexStart = 1;
    QStringList m_headerList;
    QStringList m_layerList;
    QStringList m_sendNames;
    CImageStrip m_background;
    CImageStrip m_sendImages[CAuxChild::PictureCount];
    QVector<bool> m_fixed;
    bool m_marksApply = true;
    quint8 m_collapsed = 0;
    int m_textTable;
    IMemAPI* m_model = nullptr;
    int m_index = -1;
};
