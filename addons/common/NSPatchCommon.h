// NSPatchCommon: the questions patch pop-ups ask before a patch changes, and their box.
#pragma once

#include "CPopup.h"
#include "CSearchablePopup.h"
#include "IConfirmUserAction.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class IMemAPI;
class QWidget;

namespace NSPatchCommon {

// The model's output-port patch parameters: for every port, the output-patch source feeding it.
enum TPortElement : short {
    kPatchOutOmniOutSrc = 149, // kOmniOut, channels 0-15
    kPatchOutSlotOutSrc = 150, // kSlotOut1-16 (parameters 0-15), channels 0-2
    kPatchOutRackSrc = 151, // kRackIn1-2 (parameters 0-1), channels 0-7
    kPatchOutD2trSrc = 152, // kD2trOut, channels 0-1
};

// Makes a search find the output ports a bus feeds: 16 omni outs, 3 slots of 16 outs, the two
// inputs of 8 racks and 2 two-track outs, whose parameters hold the source + 55.
void addBusPortSearches(CSearchablePopup* search);

// The texts sources 83 to 85 of an output-patch pop-up are named by (index = source - 83).
extern const QStringList monitorSourceNames;

// Shows the modal question "Confirmation" with Yes and No (No is the default and Escape) and
// returns QMessageBox's result. A closer that declares the signal closePatchConfirmDialog()
// withdraws an open question with it; the answer is then No.
int execConfirmDialog(QWidget* parent, QObject* closer, const QString& text);
int execConfirmDialogOnParent(QWidget* parent, const QString& text);
// True while a question of this file is open (a window defers changes that would move what
// is asked about).
bool confirmDialogOpen();

// The frame every patch question shares: nothing is asked unless preference 5 (every patch
// change) or 13 (a change that undoes an existing patch) is on and the class's rule says so.
// The answer Yes lets the change go on, unless what the question was about (the source, or the
// pop-up's channel) moved while it was open: a window re-shaped under an open question must not
// patch another channel. The box is shown on the Qt parent, which may close it.
class PatchConfirmation : public QObject, public NS_Utilities::IConfirmUserAction {
    Q_OBJECT
public:
    LONG confirm(int argument, int current, int chosen) final;
    IMemAPI* memAPI() const { return m_memApi; }

protected:
    PatchConfirmation(IMemAPI* memApi, QObject* parent);

    struct Question {
        QString text;
        // Asked when only preference 13 is on.
        bool replacesPatch;
    };
    virtual Question question(int current, int chosen) = 0;
    // What the question is about; compared before and after it is answered.
    virtual int subject() const = 0;
    // The display text of value in a value-text table of the model (empty outside the table);
    // argument is the table's first argument (a channel or a source).
    QString text(int table, int value, int argument = 0) const;
    // Where the question box shows and who may withdraw it: the Qt parent unless a class says
    // otherwise.
    virtual QWidget* dialogParent() const;
    virtual QObject* dialogCloser() const;
    // The source fed to an output port (1-82 in the output-port numbering), 0 for others.
    int portSource(int port) const;

    IMemAPI* m_memApi;
};

// The questions about a searchable pop-up's source.
class SearchedSourceConfirmation : public PatchConfirmation {
    Q_OBJECT
protected:
    SearchedSourceConfirmation(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);
    int subject() const override;
    int source() const { return subject(); }
    // The question of a pop-up that patches the source to ports: withOther names the source
    // the chosen port feeds now (%4, the port %5, the source %6), without the short form (the
    // source %4); both start with the source %1, the current %2 and the chosen text %3.
    // other: the chosen port's source now, 0 for none.
    Question portQuestion(const char* withOther, const char* without, const QString& sourceText,
        const QString& currentText, const QString& chosenText, int current, int chosen,
        int other) const;

    QPointer<CSearchablePopup> m_search;
};

// Output ports fed by a bus or a monitor output (output-port numbering).
class OutPatchIConfirmUserAction : public SearchedSourceConfirmation {
    Q_OBJECT
public:
    OutPatchIConfirmUserAction(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);

protected:
    Question question(int current, int chosen) override;
};

// OMNI and slot outputs fed by a channel's direct out (output-port numbering).
class DirectOutIConfirmUserAction : public SearchedSourceConfirmation {
    Q_OBJECT
public:
    DirectOutIConfirmUserAction(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);

protected:
    Question question(int current, int chosen) override;
};

// Slot outputs and rack inputs fed by a channel's insert out (input-source numbering).
class InsertOutIConfirmUserAction : public SearchedSourceConfirmation {
    Q_OBJECT
public:
    InsertOutIConfirmUserAction(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);

protected:
    Question question(int current, int chosen) override;
};

// A channel's insert input (input-source numbering).
class InsertInIConfirmUserAction : public SearchedSourceConfirmation {
    Q_OBJECT
public:
    InsertInIConfirmUserAction(IMemAPI* memApi, QObject* parent, CSearchablePopup* search);

protected:
    Question question(int current, int chosen) override;
};

// The input patch of the input channel the pop-up is bound to.
class InPatchIConfirmUserAction : public PatchConfirmation {
    Q_OBJECT
public:
    InPatchIConfirmUserAction(IMemAPI* memApi, QObject* parent, CPopup* popup);

protected:
    Question question(int current, int chosen) override;
    int subject() const override;
    QPointer<CPopup> m_popup;
};

} // namespace NSPatchCommon
