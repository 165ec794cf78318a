// Reply waiters, library function senders and status texts: what each waiter recognises, the
// frames the senders build (worked out by hand), waits against the virtual console, the model
// lock during a wait and one wait at a time.
#include "BulkBlockDirectory.h"
#include "ConsoleReplyWaiters.h"
#include "ConsoleTestSupport.h"
#include "ConsoleTimeouts.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <string>
#include <thread>

using namespace zt4r::test;

namespace {

// Reply bytes from the 00 after 11 through F7.
Bytes name(const char* n)
{
    // Copies exactly eight bytes, so n must have at least that many. Shorter names are filled up
    // by the caller, as in "RLib    ".
    return Bytes(n, n + 8);
}
// Two 7-bit bytes, high part first: 512 becomes 04 00 and 12 becomes 00 0C. Bits above the
// fourteenth are dropped, so 16383 is the largest number that survives.
Bytes n14(int v)
{
    return { uint8_t((v >> 7) & 0x7F), uint8_t(v & 0x7F) };
}
// Five 7-bit bytes, high part first; the first holds just the top four bits. The cast to unsigned
// makes the shifts bring in zeros: -11 is FFFFFFF5 and becomes 0F 7F 7F 7F 75.
Bytes v32(int32_t v)
{
    const uint32_t u = uint32_t(v);
    return { uint8_t((u >> 28) & 0x7F), uint8_t((u >> 21) & 0x7F), uint8_t((u >> 14) & 0x7F),
        uint8_t((u >> 7) & 0x7F), uint8_t(u & 0x7F) };
}
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
const Bytes kZero { 0x00 };
const Bytes kEnd { 0xF7 };

// One row of the table. The waiter is given as a function because it needs a model, and that
// exists only once the fixture of the single test has been built.
struct WaiterCase {
    const char* what;
    std::function<TResponseHandler*(IMemAPI&)> make;
    Bytes reply;
    LONG answer; // 1460 when the reply is not the waiter's
};

std::vector<WaiterCase> waiterCases()
{
    // Waits for the store of scene 12. The rows for it change one part of the right reply at a
    // time: entry, block, reply name, length or end byte.
    auto store = [](IMemAPI& m) { return new TLibStoreRecallResponseHandler(m, "SCENE___", 12); };
    // The edit waiter is told the reply name to expect. Its reply has three numbers before the
    // status where the store's has two, so the same name in the store's form must not match.
    auto clear
        = [](IMemAPI& m) { return new TLibEditResponseHandler(m, "SCENE___", 7, "RLibClr_"); };
    // The reply to an attribute carries the block and a status but no entry, so the waiter can
    // tell it by the block alone. The entry 7 and the attribute number 325 given here do not
    // appear in it.
    auto attr = [](IMemAPI& m) { return new TLibAttrResponseHandler(m, "INEQ____", 7, 325, 0, 0); };
    auto packet = [](IMemAPI& m) { return new TBulkResponseHandler(m, "MIXERSET", 512, false); };
    // The last argument marks the final packet of a transfer. That one is answered by RBulkRcv
    // with a status, such as -6 below, while the others get RBulkPkt, which carries none.
    auto last = [](IMemAPI& m) { return new TBulkResponseHandler(m, "MIXERSET", 512, true); };
    auto second = [](IMemAPI& m) { return new TBulkResponseHandler(m, "MIXERSET", 512, false); };
    // An expected name shorter than eight characters. Even a reply whose name is the same text
    // filled with blanks is not taken for it.
    auto noName = [](IMemAPI& m) { return new TLibEditResponseHandler(m, "SCENE___", 7, "RLib"); };
    const Bytes rStr = join({ kZero, name("RLibStr_"), name("SCENE___") });
    const Bytes rClr = join({ kZero, name("RLibClr_"), name("SCENE___") });
    return {
        { "store", store, join({ rStr, n14(12), n14(512), v32(0), kEnd }), 0 },
        { "store refused", store, join({ rStr, n14(12), n14(512), v32(-11), kEnd }), -11 },
        { "store other entry", store, join({ rStr, n14(13), n14(512), v32(0), kEnd }), 1460 },
        { "store other block", store,
            join({ kZero, name("RLibStr_"), name("GEQ_____"), n14(12), n14(512), v32(0), kEnd }),
            1460 },
        { "store other reply", store, join({ rClr, n14(12), n14(512), v32(0), kEnd }), 1460 },
        { "store without end", store, join({ rStr, n14(12), n14(512), v32(0) }), 1460 },
        { "store cut short", store, join({ rStr, n14(12), kEnd }), 1460 },
        { "store one byte more", store, join({ rStr, n14(12), n14(512), v32(0), kZero, kEnd }),
            1460 },
        { "clear", clear, join({ rClr, n14(7), n14(7), n14(7), v32(0), kEnd }), 0 },
        { "clear refused", clear, join({ rClr, n14(7), n14(7), n14(7), v32(-5), kEnd }), -5 },
        { "clear other entry", clear, join({ rClr, n14(8), n14(7), n14(7), v32(0), kEnd }), 1460 },
        { "clear in the store's form", clear, join({ rClr, n14(7), n14(7), v32(0), kEnd }), 1460 },
        { "reply name of 4 characters", noName,
            join({ kZero, name("RLib    "), name("SCENE___"), n14(7), n14(7), n14(7), v32(0),
                kEnd }),
            1460 },
        { "protect", attr, join({ kZero, name("RLibAtrb"), name("INEQ____"), v32(0), kEnd }), 0 },
        { "protect refused", attr,
            join({ kZero, name("RLibAtrb"), name("INEQ____"), v32(-11), kEnd }), -11 },
        { "protect other block", attr,
            join({ kZero, name("RLibAtrb"), name("DYNA____"), v32(0), kEnd }), 1460 },
        { "packet", packet,
            join({ kZero, name("RBulkPkt"), name("MIXERSET"), n14(512), { 0, 0 }, kEnd }), 0 },
        { "packet other index", packet,
            join({ kZero, name("RBulkPkt"), name("MIXERSET"), n14(513), { 0, 0 }, kEnd }), 1460 },
        // The two bytes after the index are not read: any pair acknowledges any packet.
        { "second packet acknowledged with zeros", second,
            join({ kZero, name("RBulkPkt"), name("MIXERSET"), n14(512), { 0, 0 }, kEnd }), 0 },
        { "second packet acknowledged with any bytes", second,
            join({ kZero, name("RBulkPkt"), name("MIXERSET"), n14(512), { 0x7F, 0x55 }, kEnd }),
            0 },
        { "packet other block", second,
            join({ kZero, name("RBulkPkt"), name("GEQ_____"), n14(512), { 2, 1 }, kEnd }), 1460 },
        { "last packet", last,
            join({ kZero, name("RBulkRcv"), name("MIXERSET"), n14(512), v32(-6), kEnd }), -6 },
        { "last packet acknowledged as a packet", last,
            join({ kZero, name("RBulkPkt"), name("MIXERSET"), n14(512), { 0, 0 }, kEnd }), 1460 },
    };
}

class ReplyWaiters : public ::testing::TestWithParam<WaiterCase> {
protected:
    // The body of a destructor runs before the members are destroyed, so the waiters go while the
    // model they were made with still exists.
    ~ReplyWaiters() override { QCoreApplication::processEvents(); } // deletes the waiters
    ModelHolder m_model;
};

} // namespace

TEST_P(ReplyWaiters, AnswerOnlyTheirOwnReply)
{
    const WaiterCase& c = GetParam();
    TResponseHandler* waiter = c.make(*m_model.api());
    // The reply comes before the wait: it is kept, not lost.
    waiter->match(c.reply.data(), int(c.reply.size()));
    // Nothing else delivers a reply in this test, so the answer depends on what match made of the
    // bytes: the status it kept, or 1460 if it did not recognise them.
    EXPECT_EQ(waiter->wait(nullptr, 0, 0), c.answer);
}

// gtest allows letters, digits and underscores in these names and no two alike, so each row needs
// a text of its own that stays distinct after testName.
INSTANTIATE_TEST_SUITE_P(Table, ReplyWaiters, ::testing::ValuesIn(waiterCases()),
    [](const auto& info) { return testName(info.param.what); });

TEST(ReplyWaitersAlone, LibExistStoresWhatItsReplySays)
{
    ModelHolder model;
    bool found = true;
    // Preset values, to show that the constructor itself clears the caller's variables before a
    // reply has come. The waiter writes through these pointers, so the variables must live as long
    // as it does.
    short first = 5, last = 5;
    auto* waiter = new TLibExistsResponseHandler(*model.api(), "INEQ____", &found, &first, &last);
    EXPECT_FALSE(found);
    EXPECT_EQ(first, 0);
    const Bytes other
        = join({ kZero, name("LibExist"), name("DYNA____"), { 1 }, n14(0), n14(9), n14(9), kEnd });
    waiter->match(other.data(), int(other.size()));
    EXPECT_EQ(first, 0); // another block's answer leaves the caller's numbers alone
    // After the flag come three numbers. The second and third, 3 and 10, are the ones handed to
    // the caller; the first is not among the results.
    const Bytes own
        = join({ kZero, name("LibExist"), name("INEQ____"), { 1 }, n14(0), n14(3), n14(10), kEnd });
    waiter->match(own.data(), int(own.size()));
    EXPECT_EQ(waiter->wait(nullptr, 0, 0), 0);
    EXPECT_TRUE(found);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 10);

    // Each of the two calls misses in one number, 4 for 3 and 51 for 50. All three numbers must
    // agree, as they do for the second waiter.
    auto* parm = new TParmResponseHandler(*model.api(), 50, 0, 3);
    parm->match(50, 0, 4);
    parm->match(51, 0, 3);
    EXPECT_EQ(parm->wait(nullptr, 0, 0), 1460);
    auto* parm2 = new TParmResponseHandler(*model.api(), 50, 0, 3);
    parm2->match(50, 0, 3);
    EXPECT_EQ(parm2->wait(nullptr, 0, 0), 0);
    QCoreApplication::processEvents();
}

TEST(BulkBlocks, DirectoryLookups)
{
    EXPECT_STREQ(findBulkBlockById(0)->name, "SCENE___");
    EXPECT_STREQ(findBulkBlockById(6)->name, "OUTEQ___");
    for (short id : { 1, 2, 3, 4, 10 })
        EXPECT_EQ(findBulkBlockById(id), nullptr) << id;
    EXPECT_EQ(findBulkBlockByName("DYNA____")->id, 7);
    EXPECT_EQ(findBulkBlockByName("DYNA____")->part, 0); // the first row of the block
    EXPECT_EQ(findBulkBlockByName(nullptr), nullptr);
    EXPECT_EQ(findBulkBlockByName("NOTHERE_"), nullptr);
    // Block 7 has several rows, one for each part, and the index chooses among them. Part 1 covers
    // 1536 to 1591; 1592 is the first index past it and finds nothing.
    EXPECT_EQ(findBulkBlockByIndex(7, 1536)->part, 1);
    EXPECT_EQ(findBulkBlockByIndex(7, 1591)->part, 1);
    EXPECT_EQ(findBulkBlockByIndex(7, 1592), nullptr);
    EXPECT_EQ(findBulkBlockByIndex(-23, 512)->number, 513);

    // Counts the rows of each table up to its closing row. Loops like this one rely on that row:
    // without it they would run past the end of the table.
    int rows[3] = {};
    for (int t = 0; t < 3; ++t) {
        for (const TBulkBlockRow* r = bulkBlockDirectory(t); r->kind != BulkBlocks::kEndKind; ++r)
            ++rows[t];
    }
    EXPECT_EQ(rows[0], 24);
    EXPECT_EQ(rows[1], 18);
    EXPECT_EQ(rows[2], 5);
    // A table number outside the range falls back to table 0 instead of giving null.
    EXPECT_EQ(bulkBlockDirectory(7), bulkBlockDirectory(0));
}

// The number in brackets is the code as a signed decimal, so 0x80004005 shows as -2147467259. An
// unknown code is no failure: the call still answers S_OK and puts the number in a general text. A
// missing target for the text is.
TEST(StatusTexts, KnownAndUnknownCodes)
{
    ModelHolder model;
    QString text;
    const struct {
        LONG code;
        const char* text;
    } rows[] = {
        { -11, "Protected error. (-11)" },
        { 1460, "Timeout error. (1460)" },
        { -17, "Farmat error. (-17)" },
        { 23, "Checksum error. (23)" },
        { LONG(0x80004005), "Failure error. (-2147467259)" },
        { -664, "Admin password error. (-664)" },
        { 12345, "unknown error (12345)" },
        { -13, "unknown error (-13)" },
    };
    for (const auto& r : rows) {
        EXPECT_EQ(model.api()->MAPI_translateErrorCode(r.code, &text), S_OK);
        EXPECT_EQ(text, QString::fromLatin1(r.text));
    }
    EXPECT_EQ(model.api()->MAPI_translateErrorCode(0, nullptr), E_FAIL);
}

namespace {

// The model linked to the virtual console, with library operations that record and answer,
// and the waits scaled down.
class LibrarySenders : public LinkedConsole {
protected:
    LibrarySenders()
    {
        // Takes the 10 s wait for a store's reply down to 0.2 s, so the tests that run into the
        // time-out stay short.
        ConsoleTimeouts::setScale(0.02);
        auto libraries = std::make_unique<RecordingLibraries>();
        // Taken before the move, which leaves the unique_ptr empty. The model owns the object from
        // then on.
        m_libraries = libraries.get();
        model()->useLibraries(std::move(libraries));
    }
    // The scale applies to the whole program, so it is set back for the tests that follow,
    // including after a test that changed it in its own body.
    ~LibrarySenders() override { ConsoleTimeouts::setScale(1); }

    // What the console received, as bytes, without the keep-alive traffic.
    std::vector<Bytes> sent()
    {
        settle();
        return consoleReceived();
    }
    // Builds the expected frame: the fixed start, two names of eight characters, the arguments as
    // they are given and F7. It uses none of the model's senders, so a mistake in them cannot hide
    // in the expected bytes.
    static Bytes frame(const char* first, const char* second, std::initializer_list<Bytes> args)
    {
        Bytes out { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00 };
        const Bytes a = name(first), b = name(second);
        out.insert(out.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
        for (const Bytes& arg : args)
            out.insert(out.end(), arg.begin(), arg.end());
        out.push_back(0xF7);
        return out;
    }

    // Not owned: valid as long as the model keeps these libraries.
    RecordingLibraries* m_libraries = nullptr;
};

} // namespace

TEST_F(LibrarySenders, StoreOfScene12IsAnsweredAtOnce)
{
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 0, 12, 0, 0 }, "LibStr__"), 0);
    // After the two names come the entry, 00 0C for 12, and 04 00 for 512.
    EXPECT_EQ(sent(),
        (std::vector<Bytes> { { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x00, 'L', 'i', 'b', 'S', 't', 'r',
            '_', '_', 'S', 'C', 'E', 'N', 'E', '_', '_', '_', 0x00, 0x0C, 0x04, 0x00, 0xF7 } }));
    QString text;
    EXPECT_EQ(model()->libraryResult(0, 12, &text), S_OK);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(LibrarySenders, RefusedStoreIsKeptWithItsText)
{
    // The fields in order: the status to answer with, the delay, whether to give no answer, what
    // to add to the entry number, and whether to name another block.
    m_console.setLibraryReplies({ -11, 0, false, 0, false });
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 0, 12, 0, 0 }, "LibStr__"), -11);
    QString text;
    EXPECT_EQ(model()->libraryResult(0, 12, &text), -11);
    EXPECT_EQ(text, QStringLiteral("Protected error. (-11)"));
    // A later store that the console takes clears it.
    m_console.setLibraryReplies({});
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 0, 12, 0, 0 }, "LibStr__"), 0);
    EXPECT_EQ(model()->libraryResult(0, 12, &text), S_OK);
}

TEST_F(LibrarySenders, RepliesForAnotherEntryOrBlockOrNoneTimeOut)
{
    const zt4r::consolesim::ConsoleSimulator::LibraryReplies replies[] = {
        { 0, 0, false, 1, false },
        { 0, 0, false, 0, true },
        { 0, 0, true, 0, false },
    };
    for (const auto& r : replies) {
        m_console.setLibraryReplies(r);
        EXPECT_EQ(model()->sendLibraryStoreRecall({ 0, 12, 0, 0 }, "LibStr__"), 1460);
        // An edit is given a block name and no library number. Its result is nevertheless filed
        // under library 0, as the check for entry 7 below shows, so the model derives the library
        // from the name.
        EXPECT_EQ(model()->sendLibraryEdit(2, 7, 7, 7, "SCENE___"), 1460);
    }
    EXPECT_EQ(model()->libraryResult(0, 12, nullptr), 1460);
    EXPECT_EQ(model()->libraryResult(0, 7, nullptr), 1460);
}

TEST_F(LibrarySenders, RecallsCarryTheConsoleObject)
{
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 5, 45, 0, 3 }, "LibRcl__"), 0);
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 7, 45, 1, 3 }, "LibRcl__"), 0);
    // The second number is the console object. The equalizer sends 3 as it is. Dynamics with
    // processor 1 sends 0A 03, which is 10 * 128 + 3 = 1283, so the second processor's objects
    // start 1280 higher.
    EXPECT_EQ(sent(),
        (std::vector<Bytes> { frame("LibRcl__", "INEQ____", { n14(45), { 0x00, 0x03 } }),
            frame("LibRcl__", "DYNA____", { n14(45), { 0x0A, 0x03 } }) }));
}

TEST_F(LibrarySenders, ArgumentsThatCannotBeCarriedSendNothing)
{
    // 16384 needs a fifteenth bit, one more than two 7-bit bytes can hold. Sent anyway it would
    // arrive as 0, a different entry, so the sender has to refuse it.
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 0, 16384, 0, 0 }, "LibStr__"), E_FAIL);
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 5, 1, 0, 16384 }, "LibRcl__"), E_FAIL);
    for (int library : { 1, 2, 3, 4, 10, 11, -1 })
        EXPECT_EQ(model()->sendLibraryStoreRecall({ library, 1, 0, 0 }, "LibRcl__"), E_FAIL);
    EXPECT_EQ(model()->sendLibraryUndo(0, 3), E_FAIL);
    EXPECT_EQ(model()->sendLibraryUndo(3, 1), E_FAIL);
    EXPECT_EQ(model()->sendLibraryEdit(7, 1, 1, 1, "SCENE___"), E_FAIL);
    EXPECT_EQ(model()->sendLibraryEdit(0, 16384, 1, 1, "SCENE___"), E_FAIL);
    EXPECT_EQ(model()->sendChannelPair(16384, 1, "PAIROFF_"), E_FAIL);
    EXPECT_EQ(model()->sendLibraryAttribute({ 0, 16384, 0, 323, 0, 0 }), E_FAIL);
    EXPECT_TRUE(sent().empty());

    // The counterpart with arguments that are accepted. It shows that the link was working and
    // that the calls above sent nothing because they were refused.
    EXPECT_EQ(model()->sendLibraryUndo(0, 2), 0);
    EXPECT_EQ(sent(), (std::vector<Bytes> { frame("LibRclUd", "SCENE___", { n14(0), n14(0) }) }));
}

TEST_F(LibrarySenders, TitleSendsFourValuesProtectWaitsForItsReply)
{
    // Only the first of the four title values is set. The last frame is therefore expected to
    // carry zero.
    m_libraries->setEntryValueOf(0, 5, kBackupLibraryTitle, 0, 0, 0x41);
    EXPECT_EQ(model()->sendEntryTitle({ 0, 5, 0 }), 0);
    const auto title = sent();
    ASSERT_EQ(title.size(), 4u);
    // 02 43 is the attribute number, 2 * 128 + 67 = 323; the number after it counts the title
    // values from 0 to 3. The protection below uses 02 45, which is 325.
    EXPECT_EQ(title[0],
        frame("LibAtrbt", "SCENE___",
            { n14(5), { 0x02, 0x43 }, n14(0), n14(0), { 0x00, 0x00, 0x00, 0x00, 0x41 } }));
    EXPECT_EQ(title[3],
        frame("LibAtrbt", "SCENE___", { n14(5), { 0x02, 0x43 }, n14(3), n14(0), v32(0) }));

    // The received frames pile up over the test, so without this the four title frames would stand
    // before the protect frame.
    m_console.clearReceived();
    m_libraries->setEntryValueOf(0, 5, kBackupLibraryAttribute, 0, 0, 1);
    m_console.setLibraryReplies({ -11, 0, false, 0, false });
    // The console's refusal comes back as the return value, which is possible only if the call
    // waited for the reply. Without a reply it ends with 1460, below.
    EXPECT_EQ(model()->sendEntryProtect({ 0, 5, 0 }), -11);
    EXPECT_EQ(sent(),
        (std::vector<Bytes> {
            frame("LibAtrbt", "SCENE___", { n14(5), { 0x02, 0x45 }, n14(0), n14(0), v32(1) }) }));
    m_console.setLibraryReplies({ 0, 0, true, 0, false });
    EXPECT_EQ(model()->sendEntryProtect({ 0, 5, 0 }), 1460);
}

TEST_F(LibrarySenders, AStoreUnderTwoLevelsOfTheLockIsAnsweredAtOnce)
{
    ConsoleTimeouts::setScale(1); // a wait that cannot be answered would take 10 s
    api()->MAPI_lock(true);
    api()->MAPI_lock(true);
    // The lock counts its levels. If the wait gave back just one of the two, this thread would
    // still hold the lock, the reply could not be taken in and the store would time out.
    EXPECT_EQ(model()->sendLibraryStoreRecall({ 0, 12, 0, 0 }, "LibStr__"), 0);
    // Both levels are held again afterwards: another thread cannot take the lock.
    std::atomic<LONG> tried { S_OK };
    // Has to be another thread, since the owner could take the lock again and learn nothing. If
    // the attempt does succeed the level is given back at once, so that the lock is not left with
    // a finished thread.
    std::thread other([&] {
        tried = api()->MAPI_tryLock();
        if (tried == S_OK)
            api()->MAPI_lock(false);
    });
    other.join();
    EXPECT_EQ(tried.load(), E_FAIL);
    api()->MAPI_lock(false);
    api()->MAPI_lock(false);
    // A level this thread does not hold is not given back.
    EXPECT_EQ(api()->MAPI_lock(false), E_FAIL);
}

TEST_F(LibrarySenders, WaitsOfTwoThreadsDoNotReplaceEachOther)
{
    ConsoleTimeouts::setScale(0.1); // 1 s: well above the console's delay
    m_console.setLibraryReplies({ 0, 100, false, 0, false });
    // Neither starts at 0, so a thread that stored no result cannot pass for a success.
    std::atomic<LONG> a { -1 }, b { -1 };
    std::thread first([&] { a = model()->sendLibraryStoreRecall({ 0, 3, 0, 0 }, "LibStr__"); });
    // A different function on a different entry, so neither reply fits the other's waiter. If the
    // later wait took the place of the earlier one, the earlier reply would find no waiter and
    // that call would end with 1460.
    std::thread second([&] { b = model()->sendLibraryEdit(2, 4, 4, 4, "SCENE___"); });
    first.join();
    second.join();
    EXPECT_EQ(a.load(), 0);
    EXPECT_EQ(b.load(), 0);
}
