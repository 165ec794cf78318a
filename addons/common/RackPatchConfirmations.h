// The patch questions of the virtual rack: what feeds a GEQ or an effect, and which channel
// patch or insert its outputs feed.
#pragma once

#include "NSPatchCommon.h"

namespace NSPatchCommon {

// The rack outputs are patch sources 105 (rack 1 L or A) to 120 (rack 8 R or B).
constexpr int kFirstRackOutputSource = 105;

// The parameter that holds the source of an output entry (the destination numbering of the
// rack output pop-ups): input patches 1-56, then the inserts of input channels, mix buses,
// matrix buses and stereo outputs. element 0 for an entry that names no destination.
struct RackDestination {
    short element;
    short channel;
};
RackDestination rackDestination(int entry);

// The questions about a rack output that a searchable pop-up patches to destinations.
class RackOutputConfirmation : public SearchedSourceConfirmation {
    Q_OBJECT
protected:
    RackOutputConfirmation(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);
    // The source the chosen destination holds now, 0 for none.
    int currentSource(int chosen) const;
};

// The output pop-up of a 31-band GEQ.
class GEQPatchIConfirmUserAction : public RackOutputConfirmation {
    Q_OBJECT
public:
    GEQPatchIConfirmUserAction(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);

protected:
    Question question(int current, int chosen) override;
};

// The output pop-ups of the two halves of a Vari15 GEQ: the same questions.
class Vari15GEQPatchInsertOutConfirmUserAction : public GEQPatchIConfirmUserAction {
    Q_OBJECT
public:
    using GEQPatchIConfirmUserAction::GEQPatchIConfirmUserAction;
};

// The questions about the source of a rack input (the pop-up's bound address).
class RackInputConfirmation : public PatchConfirmation {
    Q_OBJECT
protected:
    RackInputConfirmation(IMemAPI* memApi, QObject* parent, CPopup* popup);
    int subject() const override;
    QPointer<CPopup> m_popup;
};

// The input pop-up of a 31-band GEQ.
class GEQPatchInsInConfirmUserAction : public RackInputConfirmation {
    Q_OBJECT
public:
    GEQPatchInsInConfirmUserAction(IMemAPI* memApi, QObject* parent, CPopup* popup);

protected:
    Question question(int current, int chosen) override;
};

// The input pop-ups of the two halves of a Vari15 GEQ: the same questions.
class Vari15GEQPatchInsertInputConfirmUserAction : public GEQPatchInsInConfirmUserAction {
    Q_OBJECT
public:
    using GEQPatchInsInConfirmUserAction::GEQPatchInsInConfirmUserAction;
};

// The input pop-ups L and R of an effect. The box shows on the pop-up; closer (may be null)
// withdraws it. The object lives as a child of the closer, else of the pop-up.
class EffectInPatchConfirm : public RackInputConfirmation {
    Q_OBJECT
public:
    EffectInPatchConfirm(IMemAPI* memApi, CPopup* popup, QObject* closer);

protected:
    Question question(int current, int chosen) override;
    QWidget* dialogParent() const override;
    QObject* dialogCloser() const override;

private:
    QPointer<QObject> m_closer;
};

// The output pop-ups L and R of an effect. The box has no parent; closer (may be null)
// withdraws it. The object lives as a child of the closer, else of the search.
class EffectOutPatchConfirm : public RackOutputConfirmation {
    Q_OBJECT
public:
    EffectOutPatchConfirm(IMemAPI* memApi, CSearchablePopup* search, QObject* closer);

protected:
    Question question(int current, int chosen) override;
    QWidget* dialogParent() const override;
    QObject* dialogCloser() const override;

private:
    QPointer<QObject> m_closer;
};

} // namespace NSPatchCommon
