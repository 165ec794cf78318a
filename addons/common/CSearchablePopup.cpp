// The searchable pop-up: search, display and writing of the user's pick.
#include "CSearchablePopup.h"

#include "CPopup.h"
#include "CSimpleNotifier.h"
#include "IMemAPI.h"

#include <QList>
#include <QPointer>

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
                    results.append({ qint32(block.element), parameter, i,
                        before + i * block.parameterCount + p });
                    if (stopAtFirst)
                        return;
                }
            }
        }
        before += block.parameterCount * block.indexCount;
    }
}

void CSearchablePopup::selectMatching(int value)
{
    if (!d->popup)
        return;
    QList<searchResult> results;
    search(value, results, true);
    const int selection = results.isEmpty() ? 0 : results.first().position + 1;
    Updating updating(this);
    if (d->raw)
        d->popup->setRawSelection(selection);
    else
        d->popup->setSelection(selection);
}

void CSearchablePopup::changeUpdate(int)
{
    selectMatching(sourceValue());
}

void CSearchablePopup::setValue(int position)
{
    if (d->updating)
        return;
    writeSelection(position, sourceValue());
    if (!d->criteria.isEmpty())
        changeUpdate(0);
}

bool CSearchablePopup::writeSelection(int position, int source)
{
    if (!d->memApi)
        return false;
    clearMatches(source);
    if (position == 0)
        return true;
    int before = 0;
    for (const searchCriteria& block : d->criteria) {
        const int size = block.parameterCount * block.indexCount;
        if (position > before && position <= before + size && block.parameterCount > 0) {
            const int i = (position - 1 - before) / block.parameterCount;
            const int p = position - 1 - before - i * block.parameterCount;
            const int carried = carriedValue(block, source);
            if (carried <= 0)
                return false;
            d->memApi->MAPI_setValue(short(block.element), short(int(block.firstParameter) + p),
                short(i), carried, d->memApi->MAPI_allChangeMarks(nullptr), 1);
            return true;
        }
        before += size;
    }
    return false;
}

void CSearchablePopup::clearMatches(int source)
{
    if (!d->memApi)
        return;
    QList<searchResult> results;
    search(source, results, false);
    const unsigned int marks = d->memApi->MAPI_allChangeMarks(nullptr);
    for (const searchResult& match : results) {
        d->memApi->MAPI_setValue(
            short(match.element), short(match.parameter), short(match.index), 0, marks, 1);
    }
}

void CSearchablePopup::createNotifiers()
{
    if (!d->memApi)
        return;
    d->clearNotifiers();
    for (const searchCriteria& block : d->criteria) {
        for (int i = 0; i < block.indexCount; ++i) {
            for (int p = 0; p < block.parameterCount; ++p) {
                QString pattern = block.pattern;
                if (pattern.contains(QLatin1String("%1")))
                    pattern = pattern.arg(int(block.firstParameter) + p + 1);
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
    m_search->setUpdating(m_was);
}
