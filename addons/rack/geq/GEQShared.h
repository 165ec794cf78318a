// What the 31-band and the Vari15 GEQ editors share: the names of the patched channels, the
// patch lists with the finder of the destinations a rack output feeds, fitted to the frame, and
// the flat question.
#pragma once

#include "IEditorExtensions.h"

#include <QList>
#include <QUuid>

#include <functional>

class CPopup;
class GEQRackSelection;
class IClientServices;
class CSearchablePopup;
class IMemAPI;
class QDialog;
class QWidget;
class TNameObserver;

namespace NSGEQ {

// The channel name index of a rack input or output pop-up's raw selection; -1 for an entry
// that names no channel.
int inputNameIndex(int raw);
int outputNameIndex(int raw);
// Shows field bound to the short name of that channel, or hides it for -1 or without a model.
void showChannelName(IMemAPI* memApi, QWidget* field, TNameObserver* observer, int nameIndex);
// Sets up the pop-ups of one GEQ input and output (white texts, their groups) and gives the
// output a finder, a child of window, over the five destination blocks a rack output can feed.
CSearchablePopup* preparePatchLists(QWidget* window, CPopup* input, CPopup* output);
// Trims the pop-ups of one GEQ input and output to the console frame.
void fitPatchLists(IMemAPI& memApi, CPopup* input, CPopup* output);
// Rejects dialog when the mount type of rack r (0-7) changes.
void rejectOnMountChange(IMemAPI* memApi, QDialog* dialog, int r);
// "Reset GEQ Gains?" with Yes and No (No for Enter and Esc) on parent; closers() connects
// what withdraws it. True for Yes.
bool askResetGains(QWidget* parent, const std::function<void(QDialog*)>& closers);
// Opens kind 10 of classId, the plug-in's link dialog, through the host (made and bound, not
// run); makes it reject when the selection's rack changes or a rack in mountClosers gets
// another mount; tells it the rack and runs it. Nothing without a host or a dialog.
void runLinkDialog(IClientServices* host, const QUuid& classId, IMemAPI* memApi,
    GEQRackSelection* selection, const QList<int>& mountClosers);

// The client services of the plug-in object AddOn that made window.
template <class AddOn> IClientServices* servicesOf(IEditorExtensions& window)
{
    IGenericEditorPluginInterface* plugin = nullptr;
    window.addOn(&plugin);
    auto* addOn = dynamic_cast<AddOn*>(plugin);
    return addOn ? addOn->services() : nullptr;
}

} // namespace NSGEQ
