// A console model for the widget tests: the real named-address resolver and the built-in
// description's channel counts and ranges, values of its own, a record of every write, meter
// requests and string lists, and the window binding walk the console model makes.
#pragma once

#include "ModelDouble.h"

#include <QHash>
#include <QStringList>

#include <vector>

struct WidgetWrite {
    short element, parameter, channel;
    int value;
    unsigned marks;
    int transmit;
    bool operator==(const WidgetWrite&) const = default;
};

struct MeterRequest {
    bool on;
    TMemProxyBasic* proxy;
    short element, parameter, channel;
};

class WidgetModelDouble : public ModelDouble {
public:
    // Element numbers of the built-in description the tests use.
    static constexpr short kPatchInInput = 138;

    WidgetModelDouble();
    ~WidgetModelDouble() override;

    // A change made on the console's side: stored, then the address's observers alerted.
    void consoleChange(short element, short parameter, short channel, int value);
    // The writes of the controls since the last take.
    std::vector<WidgetWrite> takeWrites();
    const std::vector<MeterRequest>& meterRequests() const { return m_meterRequests; }
    int stringListCalls() const { return m_stringListCalls; }
    // Entries of the generated list of an id.
    static QStringList generatedList(int id, int generation);
    // Head amps are found for input patch values below this.
    static constexpr int kFirstPatchWithoutHeadAmp = 48;

    short MAPI_elementCount(LONG* err) override;
    int MAPI_parameterCount(short element, LONG* err) override;
    short MAPI_channelCount(short element, LONG* err) override;
    int MAPI_getDefaultValue(short e, short p, short c, bool alternative, LONG* err) override;
    int MAPI_getMinValue(short e, short p, short c, LONG* err) override;
    int MAPI_getMaxValue(short e, short p, short c, LONG* err) override;
    int MAPI_getValue(short e, short p, short c, int, LONG* err) override;
    LONG MAPI_readValue(int* value, short e, short p, short c) override;
    LONG MAPI_setValue(
        short e, short p, short c, int value, unsigned int marks, int transmit) override;
    LONG MAPI_resolveNamedAddress(TAddressList* out, const QString& namedAddress) override;
    LONG MAPI_resolveAddressTable(TSymbolicAddress* table) override;
    LONG MAPI_stringList(int listId, QStringList* out) const override;
    int MAPI_valueFromFloat(int curve, float x, int) override;
    LONG MAPI_valueToText(short channel, int kind, QString* text, QPixmap* image, int value,
        int variant, short element, short parameter) override;
    int MAPI_getHX530FromInpatch(short e, short p, short c, bool* noHeadAmp,
        TSingleBaseAddress* address, LONG* err) override;
    LONG MAPI_reqMeterData(
        bool on, TMemProxyBasic* proxy, short e, short p, short c) const override;

private:
    bool known(short e, short p) const;

    QHash<quint32, int> m_values;
    std::vector<WidgetWrite> m_writes;
    mutable std::vector<MeterRequest> m_meterRequests;
    mutable int m_stringListCalls = 0;
    mutable QHash<int, int> m_generations;
};
