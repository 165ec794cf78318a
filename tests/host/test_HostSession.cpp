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

// The component's answer before the session ends: its library question, answered as set.
class SessionEndDouble : public IMPSessionEnd {
public:
    HRESULT answer = S_OK;
    int asked = 0;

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

// At quit: the library question first (when the component has one), then whether to quit
// without saving; No to either keeps the session, and neither question saves a file.
TEST_F(HostSessionTest, QuitAsksTheLibraryQuestionThenTheSessionQuestion)
{
    struct Case {
        const char* what;
        bool answersEnd; // the component answers IMPSessionEnd
        HRESULT libraryAnswer;
        bool dirty;
        QMessageBox::StandardButton answer; // to the session question, when asked
        bool mayEnd;
        size_t questions;
    };
    const Case cases[] = {
        { "clean, no library question", false, S_OK, false, QMessageBox::NoButton, true, 0 },
        { "clean, libraries may go", true, S_OK, false, QMessageBox::NoButton, true, 0 },
        { "clean, libraries kept", true, S_FALSE, false, QMessageBox::NoButton, false, 0 },
        { "dirty, Yes", true, S_OK, true, QMessageBox::Yes, true, 1 },
        { "dirty, No", true, S_OK, true, QMessageBox::No, false, 1 },
        { "dirty, closed", false, S_OK, true, QMessageBox::NoButton, false, 1 },
        { "dirty, libraries kept: not asked", true, S_FALSE, true, QMessageBox::Yes, false, 0 },
        { "component without a model", true, E_UNEXPECTED, true, QMessageBox::Yes, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt4r::test::ScriptedDialogs dialogs;
        SessionEndDouble end;
        end.answer = c.libraryAnswer;
        m_component.end = c.answersEnd ? &end : nullptr;
        m_component.dirty = c.dirty;
        if (c.answer != QMessageBox::NoButton)
            dialogs.answerMessage(c.answer);
        EXPECT_EQ(m_session.maySessionEnd(nullptr), c.mayEnd);
        EXPECT_EQ(end.asked, c.answersEnd ? 1 : 0);
        const auto messages = dialogs.messages();
        ASSERT_EQ(messages.size(), c.questions);
        if (!messages.empty()) {
            EXPECT_EQ(messages[0].text,
                QStringLiteral("The session has unsaved changes. Quit without saving them?"));
            EXPECT_EQ(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(messages[0].defaultButton, QMessageBox::No);
            EXPECT_EQ(messages[0].escapeButton, QMessageBox::No);
        }
        EXPECT_TRUE(dialogs.shown().size() == messages.size()) << "no file dialog";
        EXPECT_EQ(m_component.dirty, c.dirty) << "nothing saved";
    }
    m_component.end = nullptr;
}

} // namespace
