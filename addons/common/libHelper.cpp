/*
 * Opens the library window through the host's services, from a click of the button or a direct
 * call of doLibrary, and announces each opening first so that a listener can still change the
 * kind.
 */
#include "libHelper.h"

#include "IClientServices.h"

#include <QAbstractButton>

namespace NSLibraryCommon {

// {2180E9EA-0D61-4604-BE33-6FCC71E6F521}
const Z_GUID libraryWindowGuid(
    0x2180E9EA, 0x0D61, 0x4604, 0xBE, 0x33, 0x6F, 0xCC, 0x71, 0xE6, 0xF5, 0x21);

libHelper::libHelper(QObject* parent, IClientServices* services, QAbstractButton* button, int kind)
    : QObject(parent)
    , m_button(button)
    , m_kind(kind)
    , m_services(services)
{
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this] { doLibrary(); });
}

QWidget* libHelper::doLibrary()
{
    QWidget* window = nullptr;
    if (m_services) {
        emit aboutToShowPage(this);
        m_services->UI_openEditor(guidToQUuid(libraryWindowGuid), m_kind, &window, nullptr, true);
    }
    // The button is held by a guarded pointer, so one destroyed earlier is skipped here.
    if (m_button)
        m_button->setDown(false);
    return window;
}

libHelper* createLibHelper(
    QObject* parent, IClientServices* services, QAbstractButton* button, int kind)
{
    return new libHelper(parent, services, button, kind);
}

} // namespace NSLibraryCommon
