/*
 * Supplies the base class with device names and counts from WinMM; the factory at the end builds
 * the accessor and has init fill the port maps through these two overrides.
 */
#include "WinIMIDIPortAccessor.h"

#include "winmm/mmsystem.h"

QString WinIMIDIPortAccessor::systemPortName(int device, bool output)
{
    QString name;
    if (device < 0)
        return name;
    if (output) {
        MIDIOUTCAPSW caps;
        if (midiOutGetDevCapsW(UINT_PTR(device), &caps, sizeof caps) == MMSYSERR_NOERROR)
            name = QString::fromUtf16(reinterpret_cast<const char16_t*>(caps.szPname));
    } else {
        MIDIINCAPSW caps;
        if (midiInGetDevCapsW(UINT_PTR(device), &caps, sizeof caps) == MMSYSERR_NOERROR)
            name = QString::fromUtf16(reinterpret_cast<const char16_t*>(caps.szPname));
    }
    // An unreadable device must stay empty, without a suffix, because numberOfSystemPorts
    // recognises it by that.
    if (!name.isEmpty())
        name += output ? QStringLiteral("<[Out]>") : QStringLiteral("<[Inp]>");
    return name;
}

int WinIMIDIPortAccessor::numberOfSystemPorts(bool output)
{
    int count = int(output ? midiOutGetNumDevs() : midiInGetNumDevs());
    int listed = count;
    for (int device = 1; device < count; ++device) {
        if (systemPortName(device, output).isEmpty())
            --listed;
    }
    return listed;
}

IMIDIPortAccessor* MIDIPortAccessor(const QString& organisation, const QString& application)
{
    auto* accessor = new WinIMIDIPortAccessor(organisation, application);
    // Called after construction, because init needs the virtual overrides, which a base
    // constructor could not reach.
    accessor->init();
    return accessor;
}
