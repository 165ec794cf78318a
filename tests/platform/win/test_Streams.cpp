// IStream over memory and over files: short reads, positions, sizes and refused writes.
#include "win/streams.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Drives memory and file streams through the COM IStream calls and checks the result codes, byte
// counts and positions they give back. A new stream carries one reference, held by its creator,
// and releasing it ends the stream; a written file has to be released this way before it is opened
// again for reading. Seek takes its displacement as a LARGE_INTEGER, so plain numbers are wrapped
// first.
LARGE_INTEGER offset(int64_t value)
{
    return LARGE_INTEGER{value};
}

TEST(Streams, MemoryStreamWritesReadsAndSeeks)
{
    IStream* stream = CreateStreamOnByteArray();
    ASSERT_NE(stream, nullptr);
    const char session[] = {0, 0, 0, 3, 'a', 'b', 'c'};
    ULONG written = 0;
    ASSERT_EQ(stream->Write(session, sizeof(session), &written), S_OK);
    EXPECT_EQ(written, sizeof(session));
    // The write left the position at the end, yet the whole content comes back: the position plays
    // no part here.
    EXPECT_EQ(ByteArrayOfStream(stream), QByteArray(session, sizeof(session)));

    // The starting value 99 shows up a Seek that leaves the output untouched.
    ULARGE_INTEGER position{99};
    ASSERT_EQ(stream->Seek(offset(0), STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 0u);
    char length[4];
    ASSERT_EQ(stream->Read(length, 4, nullptr), S_OK);
    EXPECT_EQ(length[3], 3);
    // With 7 bytes held, one back from the end is 6 and two back from there is 4. Five back from 4
    // would land at -1, so that move is refused.
    ASSERT_EQ(stream->Seek(offset(-1), STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 6u);
    ASSERT_EQ(stream->Seek(offset(-2), STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 4u);
    EXPECT_EQ(stream->Seek(offset(-5), STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Seek(offset(0), 7, nullptr), STG_E_INVALIDFUNCTION);

    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
    EXPECT_EQ(stat.cbSize.QuadPart, sizeof(session));
    EXPECT_EQ(stat.pwcsName, nullptr);
    EXPECT_EQ(stream->Release(), 0u);
}

// Only S_OK counts as success for a reader: a stream that ends early must not answer it.
TEST(Streams, AShortReadIsNotSuccess)
{
    // The length is passed explicitly because the data begins with a zero byte, which would
    // otherwise end it at once.
    IStream* stream = CreateStreamOnByteArray(QByteArray("\x00\x00\x01\x00", 4));
    char body[256];
    ULONG read = 0;
    ASSERT_EQ(stream->Read(body, 4, &read), S_OK);
    EXPECT_EQ(stream->Read(body, 256, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream->Read(nullptr, 4, &read), STG_E_INVALIDPOINTER);
    stream->Release();
}

TEST(Streams, QueryInterfaceAndReferenceCount)
{
    IStream* stream = CreateStreamOnByteArray();
    void* asSequential = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_ISequentialStream, &asSequential), S_OK);
    EXPECT_EQ(asSequential, static_cast<void*>(stream));
    // Pointing the variable at itself makes it non-null, so the check below proves that a failed
    // query clears it.
    void* persist = &persist;
    EXPECT_EQ(stream->QueryInterface(IID_IPersistStream, &persist), E_NOINTERFACE);
    EXPECT_EQ(persist, nullptr);
    // The successful query added a second reference to the same object, hence two releases.
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
}

TEST(Streams, FileStreamWritesAndReadsBackAndAReadOnlyFileRefusesWrites)
{
    const QString path = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("session.bin"));
    IStream* out = CreateStreamOnFile(path, QIODevice::WriteOnly | QIODevice::Truncate);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Write("ZT4R", 4, nullptr), S_OK);
    out->Release();   // closes the file

    IStream* in = CreateStreamOnFile(path, QIODevice::ReadOnly);
    ASSERT_NE(in, nullptr);
    STATSTG stat{};
    ASSERT_EQ(in->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 4u);
    char text[4];
    ASSERT_EQ(in->Read(text, 4, nullptr), S_OK);
    EXPECT_EQ(QByteArray(text, 4), QByteArray("ZT4R"));
    EXPECT_EQ(in->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    // A file stream has no byte array to show, and answers with a null one.
    EXPECT_TRUE(ByteArrayOfStream(in).isNull());
    in->Release();

    EXPECT_EQ(CreateStreamOnFile(path + QStringLiteral(".missing"), QIODevice::ReadOnly), nullptr);
}

} // namespace
