// The session commands of the save/load plug-in over the real console model, dialogs answered
// through the provider: Save then Open brings the values back, a cancelled Open restores the
// windows, files that are no session change nothing, the library question comes first, undo
// and redo of a real edit, and the View menu of the active layer window.
#include "CLayerHandler.h"
#include "COnOffButton.h"
#include "ConsoleTestSupport.h"
#include "QktContainer.h"
#include "SaveLoadAddOn.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "layerBase.h"
#include "mem_desc_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

const QString kEditorFilter = QStringLiteral("Editor File( *.WRB)");
const QString kConsoleFilter = QStringLiteral("Console File( *.ZT4)");
const QString kLibraryQuestion
    = QStringLiteral("Library file has been modified. Close ZT4R Editor anyway?\n\n(Dynamics)");

// A window with two foldable layers, as the strip windows are.
class LayerWindow : public QWidget, public layerBase {
public:
    LayerWindow()
        : layerBase(QStringLiteral("SessionLayers"))
        , m_handler(new CLayerHandler(this))
    {
    }
    const char* nextLayerName(unsigned& index) const override
    {
        static const char* const kNames[] = { "EQ", "DYNAMICS" };
        return index < 2 ? kNames[index] : nullptr;
    }
    bool isLayerHidden(int layer) const override { return !(m_mask & (1u << layer)); }
    bool isLayerFoldable(int) const override { return true; }
    void setLayerHidden(int layer, bool hide) override
    {
        m_mask = hide ? m_mask & ~(1u << layer) : m_mask | (1u << layer);
    }
    int stripCount() const override { return 1; }
    void setBitMask(unsigned mask) override { m_mask = mask; }
    unsigned getBitMask() const override { return m_mask; }
    CLayerHandler* layerHandler() const override { return m_handler; }

private:
    unsigned m_mask = 0xFFFFFFFF;
    CLayerHandler* m_handler;
};

// Services with a "&View" menu and a settable active window.
class ViewServices : public RecordingServices {
public:
    QMenu view { QStringLiteral("&View") };
    QWidget* active = nullptr;
    LONG UI_menu(const QString& title, QMenu** out) override
    {
        *out = title == view.title() ? &view : nullptr;
        return *out ? S_OK : E_FAIL;
    }
    LONG UI_activeEditor(QWidget** out) override
    {
        *out = active;
        return active ? S_OK : E_FAIL;
    }
};

class SessionCommands : public ::testing::Test {
protected:
    SessionCommands()
    {
        m_model.api()->MAPI_associate(nullptr, &m_prefs, 0, &m_services);
        m_addOn->setServices(m_model.api(), &m_services);
    }
    ~SessionCommands() override
    {
        m_addOn->Release();
        m_model.api()->MAPI_associate(nullptr, nullptr, 0, nullptr);
    }

    // Runs one file command to its end, as the menu entry starts it.
    void run(int action)
    {
        QPointer<SaveLoadHelper> helper = new SaveLoadHelper(m_model.api(), nullptr, action);
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return helper.isNull();
        }));
    }
    int fader() const { return m_model.api()->MAPI_getValue(kInputFader, kFader, 5, 0, nullptr); }
    void setFader(int value)
    {
        m_model.api()->MAPI_setValue(kInputFader, kFader, 5, value, 2047, 1);
    }
    NS_Utilities::TDocuSaveLoad* document() const { return m_model.model()->companion(); }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Saves the session under name with the filter's kind (an editor file becomes the
    // document's file, a console file is a copy).
    void saveAs(const QString& file, const QString& filter)
    {
        m_dialogs.answerFile(file, filter);
        run(SaveLoadHelper::SaveAs);
        ASSERT_TRUE(QFile::exists(file));
        ASSERT_TRUE(m_dialogs.messages().empty());
    }
    int restores() const
    {
        return int(m_services.calls.filter(QStringLiteral("restore 1")).size());
    }

    MapPrefs m_prefs;
    ViewServices m_services;
    ModelHolder m_model;
    ScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
    SaveLoadAddOn* m_addOn = TComObjectBlock::create<SaveLoadAddOn>(nullptr);
};

struct FileKind {
    const char* name;
    const char* file;
    const QString* filter;
    friend void PrintTo(const FileKind& kind, std::ostream* out) { *out << kind.name; }
};
class SaveThenOpen : public SessionCommands, public ::testing::WithParamInterface<FileKind> { };

TEST_P(SaveThenOpen, BringsTheValuesBack)
{
    setFader(321);
    saveAs(path(GetParam().file), *GetParam().filter);
    setFader(7);
    // The changed session: "Save changes?" answered No, then the file.
    m_dialogs.answerMessage(QMessageBox::No);
    m_dialogs.answerFile(path(GetParam().file), *GetParam().filter);
    run(SaveLoadHelper::Open);
    EXPECT_EQ(fader(), 321);
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
    ASSERT_EQ(m_dialogs.messages().size(), 1u) << "the save question only";
    EXPECT_TRUE(m_dialogs.messages()[0].text.startsWith("Save changes to"));
    EXPECT_EQ(restores(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveThenOpen,
    ::testing::Values(FileKind { "editor_file", "show.WRB", &kEditorFilter },
        FileKind { "console_file", "show.ZT4", &kConsoleFilter }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionCommands, ACancelledOpenShowsNothingAndRestoresTheWindows)
{
    setFader(55);
    run(SaveLoadHelper::Open);
    EXPECT_TRUE(m_dialogs.messages().size() <= 1u) << "at most the save question";
    for (const auto& m : m_dialogs.messages())
        EXPECT_TRUE(m.text.startsWith("Save changes to")) << m.text.toStdString();
    EXPECT_EQ(restores(), 1);
    EXPECT_EQ(fader(), 55);
}

// Files that are no session of the kind chosen, damaged ones and names that are no file: one
// message, the one that says why, and the session as it was.
TEST_F(SessionCommands, ARefusedFileGivesOneMessageAndChangesNothing)
{
    saveAs(path("good.WRB"), kEditorFilter);
    QFile good(path("good.WRB"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray wrb = good.readAll();
    good.close();
    saveAs(path("good.ZT4"), kConsoleFilter);
    QFile console(path("good.ZT4"));
    ASSERT_TRUE(console.open(QIODevice::ReadOnly));
    const QByteArray zt4 = console.readAll();
    console.close();
    // A library file: the console container with another kind in its header.
    QByteArray library = zt4;
    library[Qkt::kRecordTypeOffset] = char(8);
    QByteArray random(4000, '\0');
    QRandomGenerator generator(43);
    for (char& c : random)
        c = char(generator.bounded(256));
    const QString otherKind = QStringLiteral("Different Kinds of Data!");
    const QString damaged = QStringLiteral("The editor file is damaged.");

    const struct {
        const char* what;
        QByteArray bytes; // the file's bytes; null for a folder in its place
        const QString* filter;
        QString headline; // the message's first paragraph, or how it starts
        bool withReason; // a paragraph with the model's reason follows
    } cases[] = {
        { "a library file as a console file", library, &kConsoleFilter, otherKind, true },
        { "a cut editor file", wrb.left(wrb.size() / 2), &kEditorFilter, damaged, true },
        { "an editor file cut in its last field", wrb.left(wrb.size() - 2), &kEditorFilter,
            damaged, true },
        { "an editor file cut after its console file", wrb.left(70 + zt4.size() + 4),
            &kEditorFilter, damaged, true },
        { "a cut console file", zt4.left(zt4.size() / 3), &kConsoleFilter, otherKind, true },
        { "random bytes as an editor file", random, &kEditorFilter, otherKind, true },
        { "random bytes as a console file", random, &kConsoleFilter, otherKind, true },
        { "an empty file", QByteArray(""), &kEditorFilter, otherKind, true },
        { "a folder", QByteArray(), &kEditorFilter, QStringLiteral("Could not open '"), false },
    };
    setFader(99);
    saveAs(path("current.WRB"), kEditorFilter);
    const QString name = document()->DSL_documentName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(c.bytes.isNull() ? "folder.WRB" : "bad.bin");
        if (c.bytes.isNull()) {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(c.bytes);
            out.close();
        }
        ScriptedDialogs dialogs;
        dialogs.answerFile(file, *c.filter);
        run(SaveLoadHelper::Open);
        ASSERT_EQ(dialogs.messages().size(), 1u);
        const QString text = dialogs.messages()[0].text;
        EXPECT_TRUE(text.startsWith(c.headline)) << text.toStdString();
        if (c.withReason) {
            // The refusal, and the model's reason in words under it.
            const QStringList parts = text.split(QStringLiteral("\n\n"));
            ASSERT_EQ(parts.size(), 2) << text.toStdString();
            EXPECT_EQ(parts[0], c.headline);
            EXPECT_FALSE(parts[1].contains(QStringLiteral("0x"))) << parts[1].toStdString();
        }
        EXPECT_FALSE(text.contains(QStringLiteral("Load operation not complete")))
            << text.toStdString();
        EXPECT_EQ(fader(), 99);
        EXPECT_EQ(document()->DSL_documentName(), name);
        EXPECT_FALSE(document()->DSL_documentDirty());
    }
}

// New and Open ask the library question before anything else; No leaves everything, and so
// does Yes followed by a cancel: the library files count as modified until the command replaces
// the session.
TEST_F(SessionCommands, NewAndOpenAskTheLibraryQuestionFirst)
{
    IMemAPIxtnd* xtnd = m_model.xtnd();
    saveAs(path("kept.WRB"), kEditorFilter);
    for (int action : { int(SaveLoadHelper::New), int(SaveLoadHelper::Open) }) {
        SCOPED_TRACE(action);
        setFader(44);
        xtnd->MAPI_setLibraryModified(7, true);
        ScriptedDialogs no;
        no.answerMessage(QMessageBox::No);
        run(action);
        ASSERT_EQ(no.shown().size(), 1u);
        EXPECT_EQ(no.shown()[0].text, kLibraryQuestion);
        EXPECT_EQ(no.shown()[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(no.shown()[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(fader(), 44);
        EXPECT_TRUE(xtnd->MAPI_libraryModified(7, nullptr));

        // Yes: the command goes on to the save question; cancelled there, nothing changed.
        ScriptedDialogs yes;
        yes.answerMessage(QMessageBox::Yes);
        yes.answerMessage(QMessageBox::Cancel);
        run(action);
        ASSERT_GE(yes.shown().size(), 2u);
        EXPECT_EQ(yes.shown()[0].text, kLibraryQuestion);
        EXPECT_TRUE(yes.shown()[1].text.startsWith("Save changes to"));
        EXPECT_TRUE(xtnd->MAPI_libraryModified(7, nullptr));
        EXPECT_EQ(fader(), 44);

        if (action == SaveLoadHelper::Open) {
            // Yes, changes not saved, and the file dialog cancelled: still nothing changed.
            ScriptedDialogs cancelled;
            cancelled.answerMessage(QMessageBox::Yes);
            cancelled.answerMessage(QMessageBox::No);
            run(action);
            ASSERT_EQ(cancelled.shown().size(), 3u);
            EXPECT_EQ(cancelled.shown()[2].kind, QStringLiteral("open"));
            EXPECT_TRUE(xtnd->MAPI_libraryModified(7, nullptr));
            EXPECT_EQ(fader(), 44);
        }

        // Yes, and the command replaces the session: the library changes went with it.
        ScriptedDialogs done;
        done.answerMessage(QMessageBox::Yes);
        done.answerMessage(QMessageBox::No);
        if (action == SaveLoadHelper::Open)
            done.answerFile(path("kept.WRB"), kEditorFilter);
        run(action);
        EXPECT_TRUE(done.allAnswersUsed());
        EXPECT_FALSE(xtnd->MAPI_libraryModified(7, nullptr));
        EXPECT_NE(fader(), 44);
    }
}

TEST_F(SessionCommands, UndoAndRedoAnEditThroughTheMenuKinds)
{
    COnOffButton button;
    button.resize(40, 20);
    button.setNamedAddress(QStringLiteral("04kInputOn/kChannelOn"));
    button.setUndoEnable(true);
    m_model.api()->MAPI_connectWidgets(&button, 0);
    auto on = [&] { return m_model.api()->MAPI_getValue(kInputOn, kChannelOn, 4, 0, nullptr); };
    const int before = on();
    QTest::mouseClick(&button, Qt::LeftButton); // the press makes the undo record
    processEventsFor(20);
    ASSERT_NE(on(), before);
    LONG err = -1;
    EXPECT_EQ(m_addOn->createWindow(6, &err), nullptr);
    EXPECT_EQ(err, S_OK);
    EXPECT_EQ(on(), before);
    EXPECT_EQ(m_addOn->createWindow(7, &err), nullptr);
    EXPECT_EQ(err, S_OK);
    EXPECT_NE(on(), before);
    EXPECT_EQ(m_addOn->createWindow(7, &err), nullptr);
    EXPECT_EQ(err, E_FAIL) << "nothing left to redo";
}

TEST_F(SessionCommands, TheViewMenuListsTheActiveLayerWindowsLayers)
{
    LONG err = -1;
    TEditorWindowDescriptor* d = m_addOn->windowDescriptor(8, &err);
    ASSERT_NE(d, nullptr);
    m_addOn->freeWindowDescriptor(d);
    m_services.view.addAction(QStringLiteral("N/A"));
    auto texts = [&] {
        emit m_services.view.aboutToShow();
        QStringList out;
        for (QAction* a : m_services.view.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(texts(), QStringList()) << "no active window";
    QWidget plain;
    m_services.active = &plain;
    EXPECT_EQ(texts(), QStringList()) << "a window without layers";
    LayerWindow layered;
    m_services.active = &layered;
    const QStringList layers = texts();
    ASSERT_GE(layers.size(), 5);
    EXPECT_EQ(layers.mid(0, 3), QStringList({ "Show All", "Hide All", "-" }));
    EXPECT_TRUE(layers.contains("EQ"));
    EXPECT_TRUE(layers.contains("DYNAMICS"));
    m_services.active = nullptr;
}

} // namespace
