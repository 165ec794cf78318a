// The host's session: the session file written only when complete and read back through the
// component, the question before a changed session goes, and the synchronisation with its
// progress reported from the recall's own thread and its Cancel.
#include "HostRecallProgress.h"
#include "HostSession.h"

#include "ChildProcess.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The component's session stream: Save writes "SESSION:" and the document, Load accepts only
// that and takes the document.
class SessionDouble : public IPersistStream {
public:
    QByteArray document = "mixer state";
    bool dirty = true;
    HRESULT saveResult = S_OK;
    int loads = 0;

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetClassID(CLSID*) override { return E_FAIL; }
    HRESULT IsDirty() override { return dirty ? S_OK : E_FAIL; }
    HRESULT Save(IStream* stream, BOOL clearDirty) override
    {
        if (saveResult != S_OK)
            return saveResult;
        const QByteArray bytes = "SESSION:" + document;
        ULONG written = 0;
        const HRESULT result = stream->Write(bytes.constData(), ULONG(bytes.size()), &written);
        if (result == S_OK && clearDirty)
            dirty = false;
        return result;
    }
    HRESULT Load(IStream* stream) override
    {
        QByteArray bytes(4096, '\0');
        ULONG read = 0;
        stream->Read(bytes.data(), ULONG(bytes.size()), &read);
        bytes.truncate(read);
        if (!bytes.startsWith("SESSION:"))
            return E_FAIL;
        document = bytes.mid(8);
        dirty = false;
        ++loads;
        return S_OK;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_FAIL; }
};

class HostSessionTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    SessionDouble m_component;
    HostSession m_session { [this] { return &m_component; }, nullptr };
    QString m_error;
};

TEST_F(HostSessionTest, ASavedSessionOpensAgain)
{
    ASSERT_TRUE(m_session.save(file("show.zt4rsession"), &m_error)) << m_error.toStdString();
    EXPECT_EQ(contents(file("show.zt4rsession")), QByteArray("SESSION:mixer state"));
    EXPECT_FALSE(m_session.isDirty());
    EXPECT_EQ(m_session.fileName(), file("show.zt4rsession"));

    m_component.document = "something else";
    ASSERT_TRUE(m_session.open(file("show.zt4rsession"), &m_error));
    EXPECT_EQ(m_component.document, QByteArray("mixer state"));
}

TEST_F(HostSessionTest, AFailedSaveLeavesThePreviousFileAndTheSessionUnsaved)
{
    ASSERT_TRUE(m_session.save(file("show.zt4rsession"), &m_error));
    m_component.dirty = true;
    m_component.document = "newer";
    m_component.saveResult = STG_E_WRITEFAULT;
    EXPECT_FALSE(m_session.save(file("show.zt4rsession"), &m_error));
    EXPECT_FALSE(m_error.isEmpty());
    EXPECT_EQ(contents(file("show.zt4rsession")), QByteArray("SESSION:mixer state"));
    EXPECT_TRUE(m_session.isDirty());
}

TEST_F(HostSessionTest, AFileThatCannotBeWrittenKeepsTheSessionUnsaved)
{
    // The component counts its session saved once it has written it; the host does not.
    EXPECT_FALSE(m_session.save(file("no such folder/show.zt4rsession"), &m_error));
    EXPECT_FALSE(m_component.dirty);
    EXPECT_TRUE(m_session.isDirty());
    EXPECT_TRUE(m_session.fileName().isEmpty());
    ASSERT_TRUE(m_session.save(file("show.zt4rsession"), &m_error));
    EXPECT_FALSE(m_session.isDirty());
}

TEST_F(HostSessionTest, AFullDiskKeepsThePreviousFileAndTheSessionUnsaved)
{
    m_component.document = QByteArray(6000, 'a');
    ASSERT_TRUE(m_session.save(file("show.zt4rsession"), &m_error));
    const QByteArray before = contents(file("show.zt4rsession"));
    // The session carries password fields: its file is its owner's only.
    EXPECT_EQ(QFileInfo(file("show.zt4rsession")).permissions()
            & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions {});
    const auto child = zt4r::test::runInChild(
        [&] {
            m_component.dirty = true;
            m_component.document = QByteArray(6000, 'b');
            const bool saved = m_session.save(file("show.zt4rsession"), &m_error);
            return (saved ? 1 : 0) | (m_error.isEmpty() ? 2 : 0) | (m_session.isDirty() ? 0 : 4);
        },
        4096);
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.code, 0) << "1 saved, 2 not reported, 4 not dirty";
    EXPECT_EQ(contents(file("show.zt4rsession")), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("show.zt4rsession") });
}

TEST_F(HostSessionTest, ARefusedFileLoadsNothing)
{
    QFile foreign(file("picture.png"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray::fromHex("89504e470d0a1a0a"));
    foreign.close();
    EXPECT_FALSE(m_session.open(file("picture.png"), &m_error));
    EXPECT_FALSE(m_session.open(file("missing"), &m_error));
    EXPECT_EQ(m_component.loads, 0);
    EXPECT_TRUE(m_session.fileName().isEmpty());
}

TEST_F(HostSessionTest, ADirtySessionAsksBeforeItGoes)
{
    struct Case {
        bool dirty;
        QMessageBox::StandardButton answer;
        bool mayEnd;
        bool saved;
    };
    const Case cases[] = {
        { false, QMessageBox::NoButton, true, false },
        { true, QMessageBox::Save, true, true },
        { true, QMessageBox::Discard, true, false },
        { true, QMessageBox::Cancel, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        QFile::remove(file("asked.zt4rsession"));
        zt4r::test::ScriptedDialogs dialogs;
        m_component.dirty = c.dirty;
        if (c.answer != QMessageBox::NoButton)
            dialogs.answerMessage(c.answer);
        if (c.answer == QMessageBox::Save)
            dialogs.answerFile(file("asked"));
        EXPECT_EQ(m_session.maySessionEnd(nullptr), c.mayEnd);
        EXPECT_EQ(dialogs.messages().size(), c.dirty ? 1u : 0u);
        EXPECT_EQ(QFile::exists(file("asked.zt4rsession")), c.saved);
        EXPECT_TRUE(dialogs.allAnswersUsed());
    }
}

// A total recall that reports from a thread of its own, as the console model's does, and
// waits on the GUI thread, handling events, until it ends or is cancelled.
class ServicesDouble : public IMPServices {
public:
    int cancels = 0;
    int lastShown = -1;
    bool cancelFromDialog = false;

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT TotalRecall(bool, IMPClientProgressHandler* handler, uint32_t) override
    {
        std::thread recall([handler] {
            const char16_t* texts[] = { u"Scenes", u"Libraries", u"Setup" };
            for (int i = 0; i < 3; ++i)
                handler->progress(nullptr, i + 1, 3, reinterpret_cast<const OLECHAR*>(texts[i]));
            handler->status(nullptr, 0);
        });
        recall.join();
        auto* progress = static_cast<HostRecallProgress*>(handler);
        zt4r::test::waitUntil([&] { return progress->dialog()->value() == 3; });
        lastShown = progress->dialog()->value();
        label = progress->dialog()->labelText();
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        progress->dialog()->grab().save(
            QStringLiteral(ZT4R_SCREENSHOT_DIR "/host_synchronise_progress.png"));
        if (!cancelFromDialog)
            return S_OK;
        // The user presses Cancel.
        QPushButton* cancel = progress->dialog()->findChild<QPushButton*>();
        if (cancel)
            cancel->click();
        return cancels ? E_ABORT : S_OK;
    }
    HRESULT NumberText(LONG, OLECHAR**) override { return E_NOTIMPL; }
    HRESULT CancelTotalRecall() override
    {
        ++cancels;
        return E_ABORT;
    }
    HRESULT StatusIcons(OLECHAR**, OLECHAR**) override { return E_NOTIMPL; }
    HRESULT RecallFeatureSet(ULONG*, OLECHAR**, ULONG*, bool*, ULONG*) override
    {
        return E_NOTIMPL;
    }
    QString label;
};

TEST(HostSynchronise, ProgressFromTheRecallThreadAndCancel)
{
    SessionDouble component;
    ServicesDouble services;
    HostSession session([&] { return &component; }, [&] { return &services; });
    EXPECT_EQ(session.synchronise(true, nullptr), S_OK);
    EXPECT_EQ(services.lastShown, 3);
    EXPECT_EQ(services.label, QStringLiteral("Setup"));
    EXPECT_EQ(services.cancels, 0);

    services.cancelFromDialog = true;
    EXPECT_EQ(session.synchronise(false, nullptr), E_ABORT);
    EXPECT_EQ(services.cancels, 1);
}

TEST(HostSynchronise, AFailedRecallIsShown)
{
    class Failing : public ServicesDouble {
    public:
        HRESULT TotalRecall(bool, IMPClientProgressHandler*, uint32_t) override { return E_FAIL; }
    } services;
    zt4r::test::ScriptedDialogs dialogs;
    HostSession session(nullptr, [&] { return &services; });
    EXPECT_EQ(session.synchronise(true, nullptr), E_FAIL);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, QMessageBox::Warning);
}

TEST(HostSynchronise, TheSessionMenu)
{
    HostSession session(nullptr, nullptr);
    QWidget window;
    QMenu* menu = session.createMenu(&window);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("&Open..."), QStringLiteral("&Save"),
            QStringLiteral("Save &As..."), QString(), QStringLiteral("Synchronise &to console..."),
            QStringLiteral("Synchronise &from console...") }));
}

} // namespace
