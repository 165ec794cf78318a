// The head-amp gain dial: it shows itself only while its channel's input patch has a head amp.
#pragma once

#include "CDial.h"

// It re-checks after every connect and refresh (a connect shows every bound control again)
// and whenever its channel's input patch changes, and reports the answer.
class CHADial : public CDial {
    Q_OBJECT
public:
    explicit CHADial(QWidget* parent = nullptr, const char* name = nullptr);
    ~CHADial() override;

    bool hasHeadAmp() const { return m_hasHeadAmp; }

signals:
    void changePatchIn(bool hasHeadAmp);

public slots:
    void process(const quint8* rawData, int operation, quint32 extra) override;

protected:
    QList<IMemAPI::TSingleBaseAddress> extraAddresses() const override;

private:
    void checkHeadAmp();

    bool m_hasHeadAmp = true;
};
