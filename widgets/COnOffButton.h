// An image button over one console parameter: on when the parameter holds the value the button
// stands for, a click writes that value.
#pragma once

#include "CImageStrip.h"
#include "CMemProxyWidget.h"

#include <QPointer>
#include <QPushButton>

class CSimpleNotifier;

// Clip values count from one: with setBoolClipValue(N) the button is on while the parameter
// holds N - 1 and a click writes N - 1 (several buttons share one parameter that way).
// Without a clip value the button is on for any value but 0 and a click writes 1 or 0.
// Sub-images, top to bottom: off, on, then disabled (or, without a disabled image, pressed),
// then disabled on. The button takes clicks only on its picture.
class COnOffButton : public QPushButton, public CMemProxyWidget {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(int nSubImages READ subImages WRITE setSubImages)
    Q_PROPERTY(int nImageCategories READ imageCategories WRITE setImageCategories)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setImagesSwapped)
    Q_PROPERTY(bool invertedLogic READ invertedLogic WRITE setInvertedLogic)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool hasDisableImage READ hasDisableImage WRITE setHasDisableImage)
    Q_PROPERTY(bool hasOffState READ hasOffState WRITE setHasOffState)
    Q_PROPERTY(int boolClipValue READ boolClipValue WRITE setBoolClipValue)
    Q_PROPERTY(int onStateTrigger READ onStateTrigger WRITE setOnStateTrigger)
    Q_PROPERTY(bool toggleButton READ isToggleButton WRITE setToggleButton)
public:
    explicit COnOffButton(QWidget* parent = nullptr, const char* name = nullptr);
    ~COnOffButton() override;

    void setCombinedImage(const QString& name);
    void setCombinedImage(const QPixmap& pixmap);
    QString combinedImageName() const { return m_strip.name(); }
    int subImages() const { return m_strip.subImages(); }
    void setSubImages(int count);
    int imageCategories() const { return m_strip.categories(); }
    void setImageCategories(int count);
    bool imagesSwapped() const { return m_swapped; }
    void setImagesSwapped(bool swapped);

    void setHasDisableImage(bool has);
    bool hasDisableImage() const { return m_hasDisableImage; }
    // A click on a button that is on writes 0.
    void setHasOffState(bool has) { m_hasOffState = has; }
    bool hasOffState() const { return m_hasOffState; }
    void setBoolClipValue(int value);
    // Inverted logic (a button without a clip value): on while the parameter is 0, a click
    // on a button that is on writes 1.
    void setInvertedLogic(bool inverted);
    bool invertedLogic() const { return m_inverted; }
    int boolClipValue() const { return m_clipValue; }
    // 0: the button acts when pressed; 1 (the default): when released over it.
    void setOnStateTrigger(int trigger) { m_trigger = trigger; }
    int onStateTrigger() const { return m_trigger; }
    // Shows sub-image n (the category n for a strip of several categories) whatever the state;
    // -1 returns to the state's own image.
    void setCurrentImage(int n);
    int currentImage() const { return m_currentImage; }
    // A selector button: a click sets the selection to the clip value - 1.
    void setSelectionObject(CSimpleNotifier* selection);

    // Qt 3 button calls. A bound button writes the state it is set to; an unbound one keeps it.
    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setToggleButton(bool toggle) { m_toggle = toggle; }
    bool isToggleButton() const { return m_toggle; }
    void toggle();

    // The rectangle of the picture, where clicks are taken.
    QRect pictureRect() const;
    QSize sizeHint() const override;

    void setNamedAddress(const QString& text) override { TMemProxy::setNamedAddress(text); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }

signals:
    // 0 off, 2 on.
    void stateChanged(int state);
    void valueChanged(int value);

public slots:
    // The selection's value: on when it is the clip value - 1; writes nothing.
    void setNonBoolValue(int value);
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void showValue(int value) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void pictureChanged();

    // The sub-image of the current state.
    int stateImage() const;
    // Draws the state's picture, or the fallback face with the button's text.
    void drawFace(QPainter& painter, const QString& text);
    // The value a click writes, or nothing.
    std::optional<int> clickValue() const;
    // Sets the shown state and reports a change.
    void setShownState(bool on);
    // Writes the value once when it differs from the parameter's, shows and reports it.
    void writeButtonValue(int value);
    // The button's own action on a press or a release.
    virtual void act();

    CImageStrip m_strip;

private:
    bool m_on = false;
    bool m_toggle = true;
    bool m_swapped = false;
    bool m_inverted = false;
    bool m_hasDisableImage = false;
    bool m_hasOffState = false;
    int m_clipValue = 0;
    int m_trigger = 1;
    int m_currentImage = -1;
    QPointer<CSimpleNotifier> m_selection;
};
