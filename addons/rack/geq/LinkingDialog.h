// The link dialog both GEQ plug-ins show: a choice of link direction or both reset, for the
// GEQ whose rack is in "channel"; each plug-in's class asks and writes for its own GEQ.
#pragma once

#include "IEditorExtensions.h"
#include "ui_Linking.h"

#include <QDialog>

class CSimpleNotifier;
class IMemAPI;

class LinkingDialog : public QDialog, public Ui::Linking, public IEditorExtensions {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString address READ address WRITE setAddress)
public:
    // The choices of the dialog; Cancel and closing leave kNone.
    enum Choice { kNone = 0, kLeft2Right = 1, kRight2Left = 2, kResetBoth = 3 };

    LinkingDialog(const QString& address, QWidget* parent);

    int channel() const { return m_channel; }
    QString address() const { return m_address; }
    int choice() const { return m_choice; }

    LONG savePrivateData(QVariant&) override { return E_FAIL; }
    LONG loadPrivateData(const QVariant&) override { return E_FAIL; }
    LONG setMemAPI(IMemAPI* memApi) override;
    // Asks about the link of the GEQ in "channel", writes the answer and deletes the dialog
    // afterwards; off the GUI thread, without a model or a GEQ it only deletes it.
    LONG execModal() override;
    LONG addOn(IGenericEditorPluginInterface** out) override;

public slots:
    void setLeft2Right() { choose(kLeft2Right); }
    void setRight2Left() { choose(kRight2Left); }
    void setResetBoth() { choose(kResetBoth); }
    void setChannel(int ch) { m_channel = ch; }
    void setAddress(const QString& address) { m_address = address; }

protected:
    // The texts of the dialog; each plug-in's own class adds its caption and arrows and runs
    // it from its constructor.
    virtual void languageChange();
    // Asks for rack r, a valid GEQ channel, and writes the answer while the dialog exists.
    virtual void askAndWrite(int r) = 0;
    // Runs the question or the dialog; false when the dialog went meanwhile.
    bool ask(bool linked, const QString& question, int& answer);
    // A notifier on the link parameter at index, owned by the caller.
    CSimpleNotifier* linkAt(int index) const;
    // Sets a link notifier (a notifier writes only a value that differs from the model's).
    static void setLink(CSimpleNotifier& link, int value);
    // Writes one of the parameters "Reset Both" sets.
    void write(short element, short parameter, int channel, int value) const;
    short geqElement() const { return m_geq; }

    IMemAPI* m_memApi = nullptr;

private:
    void choose(Choice choice);

    int m_channel = 0;
    QString m_address;
    int m_choice = kNone;
    short m_geq = -1;
};
