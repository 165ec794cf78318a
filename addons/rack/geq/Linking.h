// The link dialog of a pair of 31-band GEQs: makes the link in either direction or with both
// reset, or asks to break it when the pair is linked.
#pragma once

#include "IEditorExtensions.h"
#include "ui_Linking.h"

#include <QDialog>

class IMemAPI;

class LinkingIEditorExtensions : public QDialog, public Ui::Linking, public IEditorExtensions {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString address READ address WRITE setAddress)
public:
    // The choices of the dialog; Cancel and closing leave kNone.
    enum Choice { kNone = 0, kLeft2Right = 1, kRight2Left = 2, kResetBoth = 3 };

    explicit LinkingIEditorExtensions(QWidget* parent = nullptr);

    int channel() const { return m_channel; }
    QString address() const { return m_address; }
    int choice() const { return m_choice; }

    LONG savePrivateData(QVariant&) override { return E_FAIL; }
    LONG loadPrivateData(const QVariant&) override { return E_FAIL; }
    LONG setMemAPI(IMemAPI* memApi) override;
    // Asks about the link of the pair of the rack in "channel", writes the answer and deletes
    // the dialog afterwards.
    LONG execModal() override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

public slots:
    void setLeft2Right() { choose(kLeft2Right); }
    void setRight2Left() { choose(kRight2Left); }
    void setResetBoth() { choose(kResetBoth); }
    void setChannel(int ch) { m_channel = ch; }
    void setAddress(const QString& address) { m_address = address; }

protected:
    void languageChange();

private:
    void choose(Choice choice);
    // Writes the answer for the pair from rack even; the dialog still exists.
    void apply(bool linked, int answer, int even);

    IMemAPI* m_memApi = nullptr;
    int m_channel = 0;
    QString m_address = QStringLiteral("FEkGEQ/kGEQLink");
    int m_choice = kNone;
};
