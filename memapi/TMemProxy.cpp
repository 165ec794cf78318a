// The memory proxy: address, named address, binding for a window index, copy, paste and reset.
#include "TMemProxy.h"

#include <QDataStream>
#include <QWidget>

namespace {

// Relative channel codes: the channel is the widget's index, counted from the entry's first
// index, plus an offset. Codes 00..EF are fixed channels; the other negative codes stay as
// they are.
struct TRelativeChannelCode {
    short code;
    short offset;
};
constexpr TRelativeChannelCode kRelativeChannelCodes[] = {
    { -2, 0 }, // FE
    { -3, 1 }, // FD: stereo output
    { -8, 2 }, // F8: mono output
    { -4, 48 }, // FC: stereo inputs
    { -5, 49 }, // FB
    { -6, 56 }, // FA
    { -7, 57 }, // F9
};

// A code found in the table gives the step plus its offset: -5 at step 3 gives 3 + 49 = 52.
// Anything else, -1 included, comes back unchanged, so fixed channels ignore the step.
short channelForIndex(short code, short step)
{
    for (const TRelativeChannelCode& relative : kRelativeChannelCodes) {
        if (relative.code == code)
            return short(step + relative.offset);
    }
    return code;
}

// "@" entries store -1 - p, "#" entries -1001 - p: both advance by three per index step.
constexpr short kParameterStep = 3;
constexpr int kEveryIndexMarker = 1000;

// Undoes the packing before the steps are added: -6 at step 2 gives 5 + 3 * 2 = 11, and -1006
// gives 1005, less the marker 5, so 11 again. An "@" parameter of 1000 or more would be taken for
// a "#" one.
short parameterForIndex(short encoded, short step)
{
    if (encoded >= 0)
        return encoded;
    int parameter = -1 - encoded;
    if (parameter >= kEveryIndexMarker)
        parameter -= kEveryIndexMarker;
    return short(parameter + kParameterStep * step);
}

// The bound matches the marker test in parameterForIndex(): -1000 is still the "@" form of 999,
// -1001 is the "#" form of 0.
bool coversEveryIndex(const IMemAPI::TSingleAddress& entry)
{
    return entry.parameter < -kEveryIndexMarker;
}

// Channel -1 is let through since channelForIndex() leaves it as it is; a lower channel or a
// packed parameter sends the entry to the range search instead.
bool isFixedEntry(const IMemAPI::TSingleAddress& entry)
{
    return entry.channel >= -1 && entry.parameter >= 0;
}

// The element of an entry whose name the model did not know.
constexpr short kPlaceholderElement = 0;

} // namespace

TMemProxy::TMemProxy()
{
    firstIndex = 0;
}

TMemProxy::~TMemProxy()
{
    clearResolvedEntries();
}

TMemProxy* TMemProxy::realMemoryProxy(QMouseEvent*)
{
    return this;
}

// The key is computed from the current address, so this has to run before the address changes;
// setMemAPIaddress() therefore calls it before storing.
void TMemProxy::disconnectMemAPI()
{
    if (m_connected && memAPIReady() && m_memAPI)
        m_memAPI->MAPI_unregisterObserver(this, observerKey());
    m_connected = 0;
}

// What travels as rawData is the address of the stream object, not its bytes.
void TMemProxy::copyParameters(QDataStream& stream, unsigned int n)
{
    process(reinterpret_cast<const quint8*>(&stream), kProxyCopy, n);
}

void TMemProxy::pasteParameters(QDataStream& stream, unsigned int n)
{
    process(reinterpret_cast<const quint8*>(&stream), kProxyPaste, n);
}

void TMemProxy::reset2defaults(unsigned int n)
{
    process(nullptr, kProxyReset, n);
}

void TMemProxy::reset2AltDefaults(unsigned int n)
{
    process(nullptr, kProxyResetAlt, n);
}

bool TMemProxy::getInformation(double& value, double& min, double& max, bool& valid)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    min = m_memAPI->MAPI_getMinValue(element, parameter, channel, nullptr);
    max = m_memAPI->MAPI_getMaxValue(element, parameter, channel, nullptr);
    value = m_memAPI->MAPI_getValue(element, parameter, channel, 0, nullptr);
    valid = true;
    return true;
}

bool TMemProxy::setInformation(const double& value)
{
    if (!memAPIReady() || !m_memAPI)
        return false;
    m_memAPI->MAPI_setValue(
        element, parameter, channel, int(value), m_memAPI->MAPI_allChangeMarks(nullptr), 1);
    return true;
}

void TMemProxy::applyConnection(int)
{
    // The cast goes sideways to the QWidget base of the full object and gives null for a proxy
    // that is no widget. Such a proxy, or one with auto-hide disabled, still connects but is
    // neither shown nor hidden here.
    QWidget* widget = disableAutoHide() ? nullptr : dynamic_cast<QWidget*>(this);
    if (m_connected) {
        m_connected = 1;
        if (widget)
            widget->show();
        connectMemAPI();
    } else if (widget && !m_namedAddress.isEmpty()) {
        widget->hide();
    }
}

bool TMemProxy::disableAutoHide()
{
    return false;
}

QString& TMemProxy::namedAddress()
{
    return m_namedAddress;
}

void TMemProxy::setNamedAddress(const QString& text)
{
    m_namedAddress = text;
    // The address numbers keep their former values until selectResolvedEntry() binds again; the
    // cleared flag marks them as unbound.
    disconnectMemAPI();
    clearResolvedEntries();
    if (m_memAPI)
        m_memAPI->MAPI_resolveNamedAddress(&m_addresses, text);
}

bool TMemProxy::isUndoEnable()
{
    return m_undoEnabled;
}

void TMemProxy::setUndoEnable(bool enable)
{
    m_undoEnabled = enable;
}

int TMemProxy::numDefaultKind()
{
    return m_defaultKind;
}

void TMemProxy::setNumDefaultKind(int kind)
{
    m_defaultKind = kind;
}

bool TMemProxy::disabledUI()
{
    return m_disabledUI;
}

void TMemProxy::setDisabledUI(bool disabled)
{
    m_disabledUI = disabled;
}

void TMemProxy::setMemAPIaddress(short element, short parameter, short channel)
{
    disconnectMemAPI();
    this->element = element;
    this->parameter = parameter;
    if (channel != -1)
        this->channel = channel;
}

bool TMemProxy::memAPIReady() const
{
    return element >= 0 && parameter >= 0 && channel >= 0;
}

void TMemProxy::setWidgetShowState(QWidget* widget)
{
    if (!widget || !m_memAPI)
        return;
    bool shown = true;
    bool enabled = true;
    if (m_memAPI->MAPI_getIndParamEditState(element, parameter, channel, shown, enabled) != S_OK)
        return;
    if (widget->isEnabled() != enabled)
        widget->setEnabled(enabled);
    widget->setVisible(shown);
}

quint32 TMemProxy::observerKey() const
{
    return MAPI_observerKey(element, parameter, channel);
}

// Overwrites the address without unregistering, so the caller has to disconnect a connected proxy
// beforehand, or its old key can no longer be worked out.
bool TMemProxy::selectResolvedEntry(int index)
{
    if (m_addresses.count <= 0 || !m_addresses.entries) {
        // A named address without entries must fail here, or leftover address numbers would pass
        // for the name's own.
        if (!m_namedAddress.isEmpty() || !memAPIReady())
            return false;
        m_connected = 1; // a fixed address set with setMemAPIaddress
        return true;
    }
    const IMemAPI::TSingleAddress* chosen = nullptr;
    if (isFixedEntry(m_addresses.entries[0])) {
        chosen = &m_addresses.entries[0];
    } else {
        // The first match wins, so a "#" entry hides those after it. The range is half open: first
        // index 8 with count 4 covers 8 to 11.
        for (qint32 i = 0; i < m_addresses.count && !chosen; ++i) {
            const IMemAPI::TSingleAddress& entry = m_addresses.entries[i];
            const bool covers
                = index >= entry.firstIndex && index < entry.firstIndex + entry.indexCount;
            if (covers || coversEveryIndex(entry))
                chosen = &entry;
        }
    }
    if (!chosen)
        return false;
    static_cast<IMemAPI::TSingleAddress&>(*this) = *chosen;
    if (chosen->element == kPlaceholderElement) {
        element = parameter = channel = -1;
        m_connected = 0;
        return false;
    }
    // With first index 8, index 10 is step 2: channel code -4 becomes 2 + 48 = 50 and parameter -6
    // becomes 11. A fixed entry passes through both helpers unchanged.
    const short step = short(index - chosen->firstIndex);
    channel = channelForIndex(chosen->channel, step);
    parameter = parameterForIndex(chosen->parameter, step);
    m_connected = 1;
    return true;
}

void TMemProxy::clearResolvedEntries()
{
    delete[] m_addresses.entries;
    m_addresses.entries = nullptr;
    m_addresses.count = 0;
}

// The token is shared, so it can still be read when m_memAPI may point to a destroyed model.
void TMemProxy::noteRegistration()
{
    if (auto* model = dynamic_cast<StdIMemAPI*>(m_memAPI))
        m_modelAlive = model->lifeToken();
    else
        m_modelAlive.reset();
}

// Has to be called from the destructor of the class that overrides disconnectMemAPI(); in the base
// destructor the virtual call would no longer reach the override.
void TMemProxy::releaseRegistration()
{
    // A model that is not a StdIMemAPI gives no token; it is taken to be alive.
    if (m_connected && m_memAPI && (!m_modelAlive || m_modelAlive->load()))
        disconnectMemAPI();
    // Matters when the model is gone: disconnectMemAPI() was skipped, and a raised flag would let
    // a later call use the dangling pointer.
    m_connected = 0;
}

// m_raised keeps the choice so that the destructor lowers just what was raised here. Counting lets
// refreshes nest: 0, 1, 2, 1, 0. The counter must outlive the helper.
TMemSilentHelper::TMemSilentHelper(unsigned char& counter, int operation)
    : m_counter(counter)
    , m_raised(operation == kProxyRefresh)
{
    if (m_raised)
        ++m_counter;
}

TMemSilentHelper::~TMemSilentHelper()
{
    if (m_raised)
        --m_counter;
}
