// The name observer: binds a text editor to a name that the model keeps as four characters per
// parameter, the first in the most significant byte, over a run of parameters.
#pragma once

#include "TMemProxy.h"

#include <QObject>
#include <QString>

class TNameObserver : public QObject, public TMemProxy {
    Q_OBJECT
public:
    // Short names are one parameter; long names 16 characters unless a length in parameters is
    // given.
    static constexpr int kShortNameLength = 4;
    static constexpr int kLongNameLength = 16;

    // The address names the first parameter of the name; lengthInCharacters / 4 parameters.
    TNameObserver(QObject* parent, const QString& namedAddress, int offset, int lengthInCharacters);
    ~TNameObserver() override;

    // Null for a null editor. Otherwise an observer, child of the editor, whose name follows the
    // model into the editor's setText and whose editor's returnPressed or acceptEdit writes the
    // editor's text (abortEdit reloads it). It is connected with the window's widgets.
    static TNameObserver* CreateAndConnect(
        QObject* editor, const QString& namedAddress, bool longName, int length, bool fillSpace);

    // GUI thread only: registers every parameter of the run and shows the model's name.
    void connectMemAPI() override;
    void disconnectMemAPI() override;

    int parameterCount() const { return m_count; }
    // Appends the characters one parameter of a name holds: most significant byte first, up to
    // the first zero byte.
    static void appendCharacters(QString& text, quint32 word);

signals:
    void nameChange(const QString& name);
    void nameChange(bool shortName, const QString& name);

public slots:
    // With fill-space, a name shorter than the run is padded with blanks, else with zeros.
    void fillSpace(bool fill) { m_fillSpace = fill; }
    void reloadValues();
    QString getName() const { return m_name; }
    // Writes the name to the model as one change and emits it. A short-name request on a run
    // of more than one parameter is ignored.
    void setName(bool shortName, const QString& text);
    void setLongNameFromParent();
    void setShortNameFromParent();
    void setShortName(const QString& text) { setName(true, text); }
    void setLongName(const QString& text) { setName(false, text); }
    // A refresh (0) from any thread posts one reload and emission to the GUI thread.
    void process(const quint8* rawData, int operation, quint32 extra) override;

private:
    // Reads the name from the model; true when it differs from the stored one.
    bool doReloadValues();
    // Posts one emitChanges() to the GUI thread unless one is pending.
    void postUpdate();
    static void runPostedUpdate(QObject* guard);
    void emitChanges();
    void setNameFromParent(bool shortName);
    bool addressReady() const { return m_memAPI && memAPIReady(); }
    // Registers (true) or unregisters the key of every parameter of the run.
    void changeRegistrations(bool add);

    quint8 m_offset; // kept, not used
    quint8 m_count;
    QString m_name;
    bool m_fillSpace = true;
};
