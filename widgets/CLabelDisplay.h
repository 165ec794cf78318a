// A value display: shows a control's value text, edits a number in place, and can blink.
#pragma once

#include "CImageStrip.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <QLineEdit>

// Not a memory proxy: a control's textualValueChange feeds setText, and a typed number leaves
// through valueChanged(double) for the control's acceptNum.
class CLabelDisplay : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString combinedImage READ combinedImageName WRITE setCombinedImage)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)
    // The picture the display shows as its pixmap, by its name in the image registry.
    Q_PROPERTY(QString pixmapImage READ pixmapImage WRITE setPixmapImage)
public:
    // Runs on the typed text before it is read as a number; may change the text and the
    // number format.
    class CEditTextPreprocessor {
    public:
        virtual ~CEditTextPreprocessor() = default;
        virtual void preprocess(QString& text, QString& format) = 0;
    };

    explicit CLabelDisplay(QWidget* parent = nullptr, const char* name = nullptr);
    ~CLabelDisplay() override;

    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setGreyOnDisable(bool grey);
    bool greyOnDisable() const { return m_greyOnDisable; }
    void setPixmapImage(const QString& name);
    QString pixmapImage() const { return m_pixmapImage; }
    // The display keeps the preprocessor and deletes it with itself or with the next one.
    void setEditTextPreprocessor(CEditTextPreprocessor* preprocessor);
    CEditTextPreprocessor* editTextPreprocessor() const { return m_preprocessor.get(); }
    void setCombinedImage(const QString& name);
    QString combinedImageName() const { return m_box.name(); }
    // A printf number format ("%.0f", "%.2f"): its precision rounds a typed number.
    void setFormat(const QString& format) { m_format = format; }
    QString format() const { return m_format; }
    // Blink period in milliseconds.
    void setUpdateInterval(int ms);
    bool isBlinking() const { return m_blink.isActive(); }
    // The text blinking has hidden for the moment.
    bool textHidden() const { return m_blinkHidden; }

    // Opens the in-place editor (as a double click does on an editable display).
    void beginEdit();
    QLineEdit* editor() const { return m_editor; }
    // Reads a typed text as the display does: preprocessor, C locale, format precision.
    std::optional<double> parseTyped(QString text) const;

    QSize sizeHint() const override;

signals:
    void valueChanged(double value);

public slots:
    void setText(const QString& text);
    void timerStart();
    void timerStop();
    // While an alternative display runs, texts set show and the last text before it returns
    // at its end.
    void altDisplayBegin();
    void altDisplayEnd();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void endEdit(bool accept);

    bool m_editable = false;
    bool m_greyOnDisable = false;
    QString m_pixmapImage;
    QString m_format;
    CImageStrip m_box;
    std::unique_ptr<CEditTextPreprocessor> m_preprocessor;
    QTimer m_blink;
    bool m_blinkHidden = false;
    bool m_altDisplay = false;
    QString m_savedText;
    QPointer<QLineEdit> m_editor;
};
