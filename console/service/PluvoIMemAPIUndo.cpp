// Undo and redo: two stacks of parameter snapshots for the whole editor, filled when the user
// starts to change a bound control and by windows, and the event filter that takes them.
#include "PluvoIMemAPI.h"

#include "ModelLock.h"
#include "TMemProxy.h"
#include "TParamInfo.h"
#include "mem_types.h"

#include <QBuffer>
#include <QDataStream>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

constexpr int kMaxUndoRecords = 1024;
constexpr qsizetype kRecordBytes = 10;

bool sameBytes(const QBuffer* a, const QBuffer* b)
{
    return a->data() == b->data();
}

} // namespace

QBuffer* PluvoIMemAPI::makeUndoRecord(TMemProxy* const* proxies, int count)
{
    auto* record = new QBuffer;
    if (!proxies || count < 1)
        return record;
    record->open(QIODevice::WriteOnly);
    QDataStream stream(record);
    for (int i = 0; i < count && proxies[i]; ++i)
        proxies[i]->copyParameters(stream, 0);
    record->close();
    return record;
}

bool PluvoIMemAPI::pushUndoRecord(QBuffer* record, bool toUndo, bool newEdit)
{
    if (!record)
        return false;
    // A record of no parameter (a press on a button bound to none) would be an undo step that
    // undoes nothing.
    if (record->data().isEmpty()) {
        delete record;
        return false;
    }
    ModelLock lock(this);
    bool result = true;
    QList<QBuffer*>& stack = toUndo ? m_undoStack : m_redoStack;
    if (toUndo && !stack.isEmpty() && sameBytes(stack.last(), record)) {
        delete stack.takeLast();
        result = false;
    }
    stack.append(record);
    if (stack.size() > kMaxUndoRecords)
        delete stack.takeFirst();
    // A new edit starts a new history: redoing older steps would overwrite it.
    if (toUndo && newEdit) {
        qDeleteAll(m_redoStack);
        m_redoStack.clear();
    }
    return result;
}

LONG PluvoIMemAPI::MAPI_save4undo(TMemProxy* proxy)
{
    if (!proxy)
        return E_FAIL;
    TMemProxy* proxies[] = { proxy };
    pushUndoRecord(makeUndoRecord(proxies, 1), true, true);
    return S_OK;
}

bool PluvoIMemAPI::validUndoAddress(int e, int parameter, int channel)
{
    return validAddress(e, parameter, channel) && parameter < MAPI_parameterCount(short(e), nullptr)
        && channel < MAPI_channelCount(short(e), nullptr);
}

LONG PluvoIMemAPI::MAPI_pushUndoObject(QBuffer* record)
{
    if (!record)
        return E_FAIL;
    // The model owns the record from here on; only its whole records of addresses the model
    // has are kept.
    std::unique_ptr<QBuffer> given(record);
    QByteArray bytes = given->data();
    auto* kept = new QBuffer;
    kept->open(QIODevice::WriteOnly);
    {
        QDataStream in(&bytes, QIODevice::ReadOnly);
        QDataStream out(kept);
        ModelLock lock(this);
        for (qsizetype i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) {
            TParamInfoReader r(&in);
            if (r.isValid() && validUndoAddress(r.element, r.parameter, r.channel))
                TParamInfoWriter(r, &out);
        }
    }
    kept->close();
    if (kept->data().isEmpty()) {
        delete kept;
        return E_FAIL;
    }
    pushUndoRecord(kept, true, true);
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_flushUndoBuffers()
{
    ModelLock lock(this);
    qDeleteAll(m_undoStack);
    m_undoStack.clear();
    qDeleteAll(m_redoStack);
    m_redoStack.clear();
    return S_OK;
}

LONG PluvoIMemAPI::MAPI_performUndoRedo(bool undo)
{
    std::unique_ptr<QBuffer> record;
    {
        ModelLock lock(this);
        QList<QBuffer*>& source = undo ? m_undoStack : m_redoStack;
        if (source.isEmpty())
            return E_FAIL;
        record.reset(source.takeLast());
    }
    const QByteArray bytes = record->data();
    // The inverse: the same addresses with the values they have now.
    auto* inverse = new QBuffer;
    inverse->open(QIODevice::WriteOnly);
    {
        QDataStream in(bytes);
        QDataStream out(inverse);
        for (TParamInfoReader r(&in); r.isValid(); r.read(in)) {
            TParamInfo now = r;
            now.value = MAPI_getValue(r.element, r.parameter, r.channel, 0, nullptr);
            TParamInfoWriter(now, &out);
        }
    }
    inverse->close();
    pushUndoRecord(inverse, !undo, false);

    QDataStream in(bytes);
    for (TParamInfoReader r(&in); r.isValid(); r.read(in))
        MAPI_setValue(r.element, r.parameter, r.channel, r.value, kMaskAllClasses, 1);
    return S_OK;
}

bool PluvoIMemAPI::modelEventFilter(QObject* object, QEvent* event)
{
    if (!event)
        return false;
    // The filter sees every event of the application: the cast waits for the few it takes.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    auto* own = dynamic_cast<TMemProxy*>(object);
    if (!own)
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        TMemProxy* proxy = own->realMemoryProxy(mouse);
        if (!proxy || mouse->button() != Qt::LeftButton || proxy->disabledUI())
            return false;
        const bool press = event->type() == QEvent::MouseButtonPress;
        TMemProxy* proxies[] = { proxy };
        if (press && proxy->isUndoEnable())
            pushUndoRecord(makeUndoRecord(proxies, 1), true, true);
        if ((mouse->modifiers() & Qt::ControlModifier) && proxy->numDefaultKind() > 0) {
            if (!press)
                return false;
            // Control-click resets (Shift: to the alternative default); the click is taken.
            if (mouse->modifiers() & Qt::ShiftModifier)
                proxy->reset2AltDefaults(0);
            else
                proxy->reset2defaults(0);
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || own->disabledUI() || widget == m_lastKeyWidget || !own->isUndoEnable())
            return false;
        // The first key or wheel step that changes a control makes one record for the whole
        // run; steps that change nothing (a grid's cursor keys) start none.
        TMemProxy* proxies[] = { own };
        std::unique_ptr<QBuffer> before(makeUndoRecord(proxies, 1));
        const bool handled = object->event(event); // not delivered a second time
        if (handled) {
            std::unique_ptr<QBuffer> after(makeUndoRecord(proxies, 1));
            if (!sameBytes(before.get(), after.get())) {
                m_lastKeyWidget = widget;
                pushUndoRecord(before.release(), true, true);
            }
        }
        return handled;
    }
    default:
        return false;
    }
}
