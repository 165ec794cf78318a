// The host's session: the session file written only when complete and read back through the
// component, and the questions before the session ends at quit.
#include "HostSession.h"

#include "hostapi/IMPSessionEnd.h"

#include "ChildProcess.h"
#include "ScriptedDialogs.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The component's part before the session ends: its library question and its save, answered
// as set; a save that succeeds makes the session clean.
class SessionEndDouble : public IMPSessionEnd {
public:
    HRESULT answer = S_OK;
    HRESULT saveAnswer = S_OK;
    bool* dirty = nullptr;
    int asked = 0;
    int saves = 0;

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT MayEndSession() override
    {
        ++asked;
        return answer;
    }
    HRESULT SaveSession() override
    {
        ++saves;
        if (saveAnswer == S_OK && dirty)
            *dirty = false;
        return saveAnswer;
    }
};

// The component's session stream: Save writes "SESSION:" and the document, Load accepts only
// that and takes the document. It answers IMPSessionEnd when `end` is set.
class SessionDouble : public IPersistStream {
public:
    QByteArray document = "mixer state";
    bool dirty = true;
    HRESULT saveResult = S_OK;
    int loads = 0;
    IMPSessionEnd* end = nullptr;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        *out = iid == IID_IMPSessionEnd ? end : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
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
    HostSession m_session { [this] { return &m_component; } };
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

// A name that is no file (a link to /dev/zero, a pipe without a writer, a folder, a file that
// cannot be read) is refused at once, saying why; the component is not asked to load anything.
class HostSessionSpecialFiles : public HostSessionTest,
                                public ::testing::WithParamInterface<zt4r::test::SpecialFileCase> {
};

TEST_P(HostSessionSpecialFiles, AreRefusedAtOnce)
{
    const QString path = file("special.zt4rsession");
    ASSERT_TRUE(zt4r::test::makeSpecialFile(GetParam().kind, path));
    bool opened = true;
    zt4r::test::returnsWithin("a session open of a special file", 20000,
        [&] { opened = m_session.open(path, &m_error); });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(m_error.startsWith(QStringLiteral("%1 cannot be opened: ").arg(path)))
        << m_error.toStdString();
    EXPECT_EQ(m_component.loads, 0);
    EXPECT_TRUE(m_session.fileName().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostSessionSpecialFiles,
    ::testing::ValuesIn(zt4r::test::kSpecialFiles), zt4r::test::specialFileName);

// At quit: the library question first (when the component has one), then, for unsaved
// changes, Save, Discard or Cancel. Save goes to the component, which saves as File > Save
// Session does; the session ends only once that succeeded.
TEST_F(HostSessionTest, QuitAsksTheLibraryQuestionThenSaveDiscardOrCancel)
{
    struct Case {
        const char* what;
        bool answersEnd; // the component answers IMPSessionEnd
        HRESULT libraryAnswer;
        bool dirty;
        QMessageBox::StandardButton answer; // to the session question, when asked
        HRESULT saveAnswer; // the component's save, when asked
        bool mayEnd;
        size_t messages; // the session question and any warning
        int saves;
    };
    const Case cases[] = {
        { "clean, no library question", false, S_OK, false, QMessageBox::NoButton, S_OK, true, 0,
            0 },
        { "clean, libraries may go", true, S_OK, false, QMessageBox::NoButton, S_OK, true, 0, 0 },
        { "clean, libraries kept", true, S_FALSE, false, QMessageBox::NoButton, S_OK, false, 0, 0 },
        { "dirty, Save, saved", true, S_OK, true, QMessageBox::Save, S_OK, true, 1, 1 },
        { "dirty, Save, no name given", true, S_OK, true, QMessageBox::Save, S_FALSE, false, 1, 1 },
        { "dirty, Save, failed", true, S_OK, true, QMessageBox::Save, E_FAIL, false, 1, 1 },
        { "dirty, Discard", true, S_OK, true, QMessageBox::Discard, S_OK, true, 1, 0 },
        { "dirty, Cancel", true, S_OK, true, QMessageBox::Cancel, S_OK, false, 1, 0 },
        { "dirty, closed", true, S_OK, true, QMessageBox::NoButton, S_OK, false, 1, 0 },
        { "dirty, libraries kept: not asked", true, S_FALSE, true, QMessageBox::Discard, S_OK,
            false, 0, 0 },
        { "dirty, Save, the component cannot", false, S_OK, true, QMessageBox::Save, S_OK, false, 2,
            0 },
        { "component without a model", true, E_UNEXPECTED, true, QMessageBox::Discard, S_OK, true,
            1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt4r::test::ScriptedDialogs dialogs;
        SessionEndDouble end;
        end.answer = c.libraryAnswer;
        end.saveAnswer = c.saveAnswer;
        end.dirty = &m_component.dirty;
        m_component.end = c.answersEnd ? &end : nullptr;
        m_component.dirty = c.dirty;
        if (c.answer != QMessageBox::NoButton)
            dialogs.answerMessage(c.answer);
        EXPECT_EQ(m_session.maySessionEnd(nullptr), c.mayEnd);
        EXPECT_EQ(end.asked, c.answersEnd ? 1 : 0);
        EXPECT_EQ(end.saves, c.saves);
        const auto messages = dialogs.messages();
        ASSERT_EQ(messages.size(), c.messages);
        if (!messages.empty()) {
            EXPECT_EQ(messages[0].text,
                QStringLiteral("The session has unsaved changes. Save them before quitting?"));
            EXPECT_EQ(messages[0].buttons,
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            EXPECT_EQ(messages[0].defaultButton, QMessageBox::Save);
            EXPECT_EQ(messages[0].escapeButton, QMessageBox::Cancel);
        }
        EXPECT_TRUE(dialogs.shown().size() == messages.size()) << "no file dialog of the host";
        EXPECT_EQ(m_session.isDirty(), c.dirty && !(c.saves && c.saveAnswer == S_OK));
    }
    m_component.end = nullptr;
}

} // namespace
