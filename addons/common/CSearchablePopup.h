// CSearchablePopup: a pop-up that shows to which port a source is patched, where the model keeps
// for every port the source that feeds it.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class CPopup;
class CSimpleNotifier;
class IMemAPI;

// Watches blocks of port parameters and shows in its pop-up the first entry whose parameter
// holds this pop-up's source; a pick by the user moves the source to the picked port. Entries
// are numbered from 1 through the blocks in the order they were added, index by index; entry 0
// stands for no port. GUI thread only.
class CSearchablePopup : public QObject {
    Q_OBJECT
public:
    // One block of searched parameters: index count channels of element, parameter count
    // parameters from first parameter each. A parameter carries source s when it holds
    // s + offset (s + alternate offset when threshold is not 0 and s >= threshold). pattern is
    // the named address without channel code; "%1" in it stands for the 1-based parameter.
    struct searchCriteria {
        quint32 element;
        quint32 firstParameter;
        qint32 parameterCount;
        qint32 indexCount;
        QString pattern;
        qint32 offset;
        quint16 threshold;
        quint16 alternateOffset;
    };
    // One parameter that carries the source, with its 0-based entry position.
    struct searchResult {
        qint32 element;
        qint32 parameter;
        qint32 index;
        qint32 position;
    };

    explicit CSearchablePopup(QObject* parent);
    ~CSearchablePopup() override;

    // raw: the pop-up is driven through its raw selection, else its position. Attaching the
    // pop-up already attached changes nothing, raw included.
    void setPopup(CPopup* popup, bool raw);
    // Blocks are added before setMemAPI, which makes their watchers.
    void addSearchCriteria(quint32 element, quint32 firstParameter, qint32 parameterCount,
        qint32 indexCount, const QString& pattern, qint32 offset, quint16 threshold = 0,
        quint16 alternateOffset = 0);
    // null is ignored; another model replaces the watchers of the previous one.
    void setMemAPI(IMemAPI* memApi);
    void setSourceProxy(CSimpleNotifier* proxy);
    void setSourceValue(uchar value);
    // The source proxy's value when there is one, else the fixed source value.
    int sourceValue() const;
    // Shows the first entry whose parameter carries value (entry 0 when none does).
    void selectMatching(int value);
    // While set, selections of the pop-up are not written to the model. An owner that changes
    // the pop-up itself (its selection, entries or list) sets it around the change.
    void setUpdating(bool updating);
    bool isUpdating() const;

    IMemAPI* memAPI() const;
    CSimpleNotifier* sourceProxy() const;
    CPopup* popup() const;

    // Sets the updating flag for its lifetime and restores the previous state after.
    class Updating {
    public:
        explicit Updating(CSearchablePopup* search);
        ~Updating();
        Updating(const Updating&) = delete;
        Updating& operator=(const Updating&) = delete;

    private:
        CSearchablePopup* m_search;
        bool m_was;
    };

public slots:
    // A watched parameter changed: the pop-up shows what the model holds now.
    void changeUpdate(int);
    // The pop-up's selection: entry position moves the source there (0: patched nowhere).
    void setValue(int position);

private:
    struct searchData;

    // The blocks' parameters that carry value, in entry order; only the first with stopAtFirst.
    void search(int value, QList<searchResult>& results, bool stopAtFirst) const;
    // One write of a pick: a port's parameter and the value it gets.
    struct portWrite {
        short element;
        short parameter;
        short index;
        int value;
    };
    // What a pick writes: the source cleared from every port that carries it, then the
    // entry's port set to carry it (none for entry 0 or an entry outside the blocks).
    QList<portWrite> writesFor(int position, int source) const;
    // The user's pick is one undo step of the model: what the writes overwrite, recorded
    // before them; nothing when they change nothing.
    void recordUndoStep(const QList<portWrite>& writes) const;
    void createNotifiers();
    // The value a block's parameter holds when it carries source.
    int carriedValue(const searchCriteria& block, int source) const;

    std::unique_ptr<searchData> d;
};
