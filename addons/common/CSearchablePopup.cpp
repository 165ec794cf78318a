// The searchable pop-up: search, display and writing of the user's pick.
#include "CSearchablePopup.h"

#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "TParamInfo.h"

#include <QBuffer>
#include <QDataStream>
#include <QList>
#include <QPointer>

#include <algorithm>

// Keeps a pop-up in step with the port that carries a source, in both directions. Search blocks
// number the ports in one running sequence, and position 0 of the pop-up stands for no port. A
// change in the model reaches changeUpdate through the notifiers, which searches for the source
// and selects its port. A user's pick reaches setValue, which works out the writes, records the
// undo step, writes and then selects again. The updating flag keeps the first path from setting
// off the second.
struct CSearchablePopup::searchData {
    QPointer<CPopup> popup;
    IMemAPI* memApi = nullptr;
    bool raw = false;
    QList<searchCriteria> criteria;
    QPointer<CSimpleNotifier> sourceProxy;
    uchar sourceValue = 0;
    // Owned; children of the searchable pop-up as well, deleted first by the record.
    QList<CSimpleNotifier*> notifiers;
    bool updating = false;

    ~searchData() { clearNotifiers(); }
    void clearNotifiers()
    {
        qDeleteAll(notifiers);
        notifiers.clear();
    }
};

CSearchablePopup::CSearchablePopup(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<searchData>())
{
}

CSearchablePopup::~CSearchablePopup() = default;

void CSearchablePopup::setPopup(CPopup* popup, bool raw)
{
    // Giving the same pop-up again changes nothing, the raw setting included.
    if (popup == d->popup)
        return;
    if (d->popup)
        disconnect(d->popup, nullptr, this, nullptr);
    d->popup = popup;
    d->raw = raw;
    if (!popup)
        return;
    if (raw)
        connect(popup, &CPopup::rawSelectionChanged, this, &CSearchablePopup::setValue);
    else
        connect(
            popup, qOverload<int>(&CPopup::selectionChanged), this, &CSearchablePopup::setValue);
}

// The order of the calls matters, as each block's positions follow those of the block before.
// Blocks belong before setMemAPI, because the notifiers are made there from the blocks known by
// then.
void CSearchablePopup::addSearchCriteria(quint32 element, quint32 firstParameter,
    qint32 parameterCount, qint32 indexCount, const QString& pattern, qint32 offset,
    quint16 threshold, quint16 alternateOffset)
{
    d->criteria.append({ element, firstParameter, parameterCount, indexCount, pattern, offset,
        threshold, alternateOffset });
}

void CSearchablePopup::setMemAPI(IMemAPI* memApi)
{
    if (!memApi)
        return;
    d->memApi = memApi;
    createNotifiers();
}

void CSearchablePopup::setSourceProxy(CSimpleNotifier* proxy)
{
    d->sourceProxy = proxy;
}

void CSearchablePopup::setSourceValue(uchar value)
{
    d->sourceValue = value;
}

int CSearchablePopup::sourceValue() const
{
    // The proxy's value wins over the stored one, which serves when no proxy was set or the proxy
    // has been destroyed.
    return d->sourceProxy ? d->sourceProxy->getValue() : d->sourceValue;
}

void CSearchablePopup::setUpdating(bool updating)
{
    d->updating = updating;
}

bool CSearchablePopup::isUpdating() const
{
    return d->updating;
}

IMemAPI* CSearchablePopup::memAPI() const
{
    return d->memApi;
}

CSimpleNotifier* CSearchablePopup::sourceProxy() const
{
    return d->sourceProxy;
}

CPopup* CSearchablePopup::popup() const
{
    return d->popup;
}

int CSearchablePopup::carriedValue(const searchCriteria& block, int source) const
{
    // With threshold 100, offset 1 and alternate offset 50, source 99 is carried as 100 and source
    // 100 as 150. A threshold of 0 turns the alternate offset off.
    const bool alternate = block.threshold > 0 && source >= block.threshold;
    return source + (alternate ? block.alternateOffset : block.offset);
}

void CSearchablePopup::search(int value, QList<searchResult>& results, bool stopAtFirst) const
{
    if (!d->memApi)
        return;
    const int source = sourceValue();
    int before = 0;
    for (const searchCriteria& block : d->criteria) {
        // The offset is chosen by the current source, not by value, and then added to value.
        const int carried = value + (carriedValue(block, source) - source);
        // 0 is a free port: a source whose value would be 0 (or below) is carried by no port,
        // else every free port would count as patched to it.
        if (carried > 0) {
            for (int i = 0; i < block.indexCount; ++i) {
                for (int p = 0; p < block.parameterCount; ++p) {
                    const int parameter = int(block.firstParameter) + p;
                    const int x = d->memApi->MAPI_getValue(
                        short(block.element), short(parameter), short(i), 0, nullptr);
                    if (x != carried)
                        continue;
                    // Positions count from 0, parameter by parameter within each index. In a first
                    // block of 4 parameters and 2 indexes, index 1 with p = 2 is position 6.
                    results.append({ qint32(block.element), parameter, i,
                        before + i * block.parameterCount + p });
                    if (stopAtFirst)
                        return;
                }
            }
        }
        // A block that was skipped still takes up its positions; otherwise the later blocks would
        // be numbered differently from the pop-up.
        before += block.parameterCount * block.indexCount;
    }
}

void CSearchablePopup::selectMatching(int value)
{
    if (!d->popup)
        return;
    QList<searchResult> results;
    search(value, results, true);
    // The shift by one leaves 0 for a source found on no port.
    const int selection = results.isEmpty() ? 0 : results.first().position + 1;
    // A selection signal raised by the calls below finds the flag set, and setValue returns
    // without writing to the model.
    Updating updating(this);
    if (d->raw)
        d->popup->setRawSelection(selection);
    else
        d->popup->setSelection(selection);
}

// The notified value is ignored: one port's value does not tell where the source is now, so all
// blocks are searched again.
void CSearchablePopup::changeUpdate(int)
{
    selectMatching(sourceValue());
}

void CSearchablePopup::setValue(int position)
{
    if (d->updating)
        return;
    const QList<portWrite> writes = writesFor(position, sourceValue());
    // This has to come before the writes, because the undo step stores the values the model still
    // holds.
    recordUndoStep(writes);
    if (d->memApi) {
        const unsigned int marks = d->memApi->MAPI_allChangeMarks(nullptr);
        for (const portWrite& w : writes)
            d->memApi->MAPI_setValue(w.element, w.parameter, w.index, w.value, marks, 1);
    }
    // The pop-up is set from what the model now holds, so a pick that could not be written falls
    // back to the real port. Without blocks a search would find nothing and reset the selection to
    // 0.
    if (!d->criteria.isEmpty())
        changeUpdate(0);
}

QList<CSearchablePopup::portWrite> CSearchablePopup::writesFor(int position, int source) const
{
    QList<portWrite> writes;
    if (!d->memApi)
        return writes;
    QList<searchResult> matches;
    search(source, matches, false);
    // Every port carrying the source is freed first, and the picked one is written after. If they
    // are the same port, the later write wins, so this order must stay. Position 0 matches no
    // block and leaves just the freeing.
    for (const searchResult& match : matches)
        writes.append({ short(match.element), short(match.parameter), short(match.index), 0 });
    int before = 0;
    for (const searchCriteria& block : d->criteria) {
        const int size = block.parameterCount * block.indexCount;
        if (position > before && position <= before + size && block.parameterCount > 0) {
            // In a first block of 4 parameters and 2 indexes, position 7 gives i = 6 / 4 = 1 and p
            // = 6 - 4 = 2. The test above keeps a parameter count of 0 out of the division.
            const int i = (position - 1 - before) / block.parameterCount;
            const int p = position - 1 - before - i * block.parameterCount;
            const int carried = carriedValue(block, source);
            if (carried > 0)
                writes.append({ short(block.element), short(int(block.firstParameter) + p),
                    short(i), carried });
            break;
        }
        before += size;
    }
    return writes;
}

void CSearchablePopup::recordUndoStep(const QList<portWrite>& writes) const
{
    IMemAPI* model = d->memApi;
    if (!model)
        return;
    // A port written twice (the pick of the port the source is on already) ends with its
    // last value.
    const auto changes = [&](qsizetype i) {
        const portWrite& w = writes.at(i);
        const auto samePort = [&w](const portWrite& o) {
            return o.element == w.element && o.parameter == w.parameter && o.index == w.index;
        };
        // Only the last write to a port is compared with the model; the passing 0 before it would
        // otherwise count as a change.
        const bool last = std::none_of(writes.begin() + i + 1, writes.end(), samePort);
        return last && model->MAPI_getValue(w.element, w.parameter, w.index, 0, nullptr) != w.value;
    };
    bool changed = false;
    for (qsizetype i = 0; i < writes.size() && !changed; ++i)
        changed = changes(i);
    // Picking the port the source is on already changes nothing and leaves no empty undo step.
    if (!changed)
        return;
    QBuffer* step = model->MAPI_createUndoObject();
    if (!step || !step->open(QIODevice::WriteOnly)) {
        delete step;
        return;
    }
    {
        QDataStream stream(step);
        for (const portWrite& w : writes) {
            TParamInfo now;
            now.element = w.element;
            now.parameter = w.parameter;
            now.channel = w.index;
            // The old value goes into the record, not the one about to be written.
            now.value = model->MAPI_getValue(w.element, w.parameter, w.index, 0, nullptr);
            TParamInfoWriter(now, &stream);
        }
    }
    step->close();
    model->MAPI_pushUndoObject(step);
}

void CSearchablePopup::createNotifiers()
{
    if (!d->memApi)
        return;
    // A second call replaces the notifiers; keeping the old ones would run changeUpdate twice for
    // each change.
    d->clearNotifiers();
    for (const searchCriteria& block : d->criteria) {
        for (int i = 0; i < block.indexCount; ++i) {
            for (int p = 0; p < block.parameterCount; ++p) {
                QString pattern = block.pattern;
                if (pattern.contains(QLatin1String("%1")))
                    pattern = pattern.arg(int(block.firstParameter) + p + 1);
                // The index leads the address as two hexadecimal digits, so index 10 gives "0A".
                // The parameter number put into the pattern counts from 1.
                const QString address = QString::asprintf("%02X", unsigned(i)) + pattern;
                d->notifiers.append(
                    CSimpleNotifier::Create(*d->memApi, this, address, i, SLOT(changeUpdate(int))));
            }
        }
    }
}

CSearchablePopup::Updating::Updating(CSearchablePopup* search)
    : m_search(search)
    , m_was(search->isUpdating())
{
    m_search->setUpdating(true);
}

CSearchablePopup::Updating::~Updating()
{
    // The earlier state is restored rather than false, so an inner guard ending does not lift the
    // flag of an outer one.
    m_search->setUpdating(m_was);
}
