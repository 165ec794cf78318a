// The head-amp gain dial.
#include "CHADial.h"

#include "ThreadUtilities.h"

namespace {

// The input patch of a channel: element kPatchInInput, parameter kPatchIn.
constexpr short kPatchInInputElement = 138;
constexpr short kPatchInParameter = 0;

} // namespace

CHADial::CHADial(QWidget* parent, const char* name)
    : CDial(parent, name)
{
}

CHADial::~CHADial()
{
    // Once the base destructor runs, virtual calls no longer reach this class, so the registration
    // goes while process and extraAddresses are still the dial's own.
    releaseRegistration();
}

QList<IMemAPI::TSingleBaseAddress> CHADial::extraAddresses() const
{
    // Built anew on each call, so the address follows the channel the dial has at that moment.
    IMemAPI::TSingleBaseAddress patch;
    patch.element = kPatchInInputElement;
    patch.parameter = kPatchInParameter;
    patch.channel = channel;
    return { patch };
}

void CHADial::process(const quint8* rawData, int operation, quint32 extra)
{
    CDial::process(rawData, operation, extra);
    if (operation == kProxyRefresh && NS_Utilities::mainThreadRunning())
        checkHeadAmp();
}

void CHADial::checkHeadAmp()
{
    if (!isBound())
        return;
    bool noHeadAmp = false;
    LONG err = S_OK;
    m_memAPI->MAPI_getHX530FromInpatch(element, parameter, channel, &noHeadAmp, nullptr, &err);
    // A failed query counts as no head amp: any err but S_OK hides the dial, although noHeadAmp is
    // still false then.
    m_hasHeadAmp = err == S_OK && !noHeadAmp;
    setVisible(m_hasHeadAmp);
    emit changePatchIn(m_hasHeadAmp);
}
