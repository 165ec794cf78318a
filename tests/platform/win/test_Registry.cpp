// The registry kept in a JSON file: keys and values, case-insensitive names, enumeration end,
// refused deletes, stale handles and a foreign file left untouched.
#include "win/olestr.h"
#include "win/winreg.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises a registry whose keys and values are kept in one JSON file. Each test starts with that
// file removed, makes its keys, and reads them back through helpers that wrap the Reg calls.
// Handles from create and from a successful open are collected in m_open and closed by TearDown,
// so a test that closes one itself must take it off the list. Several tests use two handles to one
// key, or the file itself, to show that the contents do not belong to a single handle.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(zt4rRegistryFile());
    }
    void TearDown() override
    {
        for (HKEY key : m_open)
            RegCloseKey(key);
    }

    // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. After a
    // failure the test therefore goes on with whatever key holds.
    HKEY create(HKEY root, const char16_t* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, oleLiteral(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        m_open.push_back(key);
        return key;
    }
    // Hands the code back unchecked so that a test can expect a failure; only a handle that was
    // really opened is kept for closing.
    LONG open(HKEY root, const char16_t* path, HKEY* key)
    {
        const LONG result = RegOpenKeyExW(root, oleLiteral(path), 0, KEY_READ, key);
        if (result == ERROR_SUCCESS)
            m_open.push_back(*key);
        return result;
    }
    // The size is in bytes and includes the terminating 0: "Both" has 4 units, so (4 + 1) *
    // sizeof(OLECHAR) is passed. A null name writes the default value.
    static LONG setString(HKEY key, const char16_t* name, const QString& text)
    {
        return RegSetValueExW(key, oleLiteral(name), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(oleFromQString(text)),
                              DWORD((text.size() + 1) * sizeof(OLECHAR)));
    }
    // Leaves text as it was when the query fails, so a caller must look at the result first.
    static LONG queryString(HKEY key, const char16_t* name, QString* text)
    {
        OLECHAR buffer[300] = {};
        // Goes in as the capacity in bytes, whereas RegEnumKeyExW counts its name buffer in units.
        DWORD size = sizeof(buffer);
        DWORD type = 0;
        const LONG result = RegQueryValueExW(key, oleLiteral(name), nullptr, &type,
                                             reinterpret_cast<BYTE*>(buffer), &size);
        if (result == ERROR_SUCCESS) {
            EXPECT_EQ(type, REG_SZ);
            *text = qStringFromOle(buffer);
        }
        return result;
    }
    static QStringList subKeys(HKEY key)
    {
        QStringList names;
        for (DWORD index = 0;; ++index) {
            OLECHAR name[256];
            // Set anew on each pass, because the call replaces the capacity with the length of the
            // name it found.
            DWORD length = 256;
            const LONG result =
                RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            // The loop has no other way out, so the expectation separates the normal end from a
            // real failure.
            if (result != ERROR_SUCCESS) {
                EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
                return names;
            }
            // The length leaves out the terminating 0: "beta" gives 4.
            EXPECT_EQ(length, DWORD(qStringFromOle(name).size()));
            names << qStringFromOle(name);
        }
    }
    // The tree delete that registration code runs: children first through the first sub-key,
    // until the enumeration ends, then the key itself.
    static LONG deleteTree(HKEY root, const QString& path)
    {
        HKEY key = nullptr;
        LONG result = RegOpenKeyExW(root, oleFromQString(path), 0, KEY_ALL_ACCESS, &key);
        if (result != ERROR_SUCCESS)
            return result;
        for (;;) {
            OLECHAR name[256];
            DWORD length = 256;
            // The index stays 0 because each pass deletes the first sub-key and the next one moves
            // into its place; counting up would skip keys.
            result = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result != ERROR_SUCCESS)
                break;
            result = deleteTree(root, path + QLatin1Char('\\') + qStringFromOle(name));
            if (result != ERROR_SUCCESS)
                break;
        }
        // Running out of sub-keys is the normal way to get here, and only then can the key go,
        // since RegDeleteKeyW refuses a key that still has some. Other codes, such as a refusal
        // from a deeper level, skip the delete and are returned.
        if (result == ERROR_NO_MORE_ITEMS || result == ERROR_BADKEY)
            result = RegDeleteKeyW(root, oleFromQString(path));
        RegCloseKey(key);
        return result;
    }

    std::vector<HKEY> m_open;
};

TEST_F(Registry, ValuesRoundTripAndSurviveInTheFile)
{
    HKEY server = create(HKEY_CLASSES_ROOT, u"CLSID\\{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}\\InprocServer32");
    ASSERT_EQ(setString(server, nullptr, QStringLiteral("/opt/zt4r/zt4r_genericeditor.so")), ERROR_SUCCESS);
    ASSERT_EQ(setString(server, u"ThreadingModel", QStringLiteral("Both")), ERROR_SUCCESS);
    HKEY plugin = create(HKEY_LOCAL_MACHINE, u"Software\\Korvel\\QK2\\Plugins\\{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}");
    const DWORD type = 6146;
    ASSERT_EQ(RegSetValueExW(plugin, oleLiteral(u"QK2_KEY_TYPE"), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&type), sizeof(type)),
              ERROR_SUCCESS);

    // A fresh handle reads what the file holds.
    HKEY again = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, u"CLSID\\{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}\\InprocServer32", &again), ERROR_SUCCESS);
    QString text;
    // Written with a null name and read with an empty one: both mean the default value.
    ASSERT_EQ(queryString(again, u"", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("/opt/zt4r/zt4r_genericeditor.so"));
    ASSERT_EQ(queryString(again, u"ThreadingModel", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("Both"));

    DWORD number = 0;
    DWORD size = sizeof(number);
    DWORD kind = 0;
    ASSERT_EQ(RegQueryValueExW(plugin, oleLiteral(u"QK2_KEY_TYPE"), nullptr, &kind,
                               reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(kind, REG_DWORD);
    EXPECT_EQ(number, 6146u);

    QFile file(zt4rRegistryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The names are looked for as bytes, so this also requires the file to hold them in readable
    // form.
    const QByteArray json = file.readAll();
    EXPECT_TRUE(json.contains("InprocServer32"));
    EXPECT_TRUE(json.contains("QK2_KEY_TYPE"));
}

TEST_F(Registry, NamesKeepTheirCaseAndCompareCaseInsensitively)
{
    HKEY first = create(HKEY_CLASSES_ROOT, u"CLSID\\{ABCDEF}");
    ASSERT_EQ(setString(first, u"ThreadingModel", QStringLiteral("Apartment")), ERROR_SUCCESS);

    HKEY same = nullptr;
    DWORD disposition = 0;
    // The same path in lower case must find the existing key and not make a second one; the
    // disposition tells which of the two happened.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, oleLiteral(u"clsid\\{abcdef}"), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &same, &disposition),
              ERROR_SUCCESS);
    // This handle did not come from create, so it is added by hand for TearDown to close.
    m_open.push_back(same);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    QString text;
    ASSERT_EQ(queryString(same, u"THREADINGMODEL", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("Apartment"));

    // Writing through another spelling replaces the value and keeps the first spelling.
    ASSERT_EQ(setString(same, u"threadingmodel", QStringLiteral("Both")), ERROR_SUCCESS);
    // Read through the first handle although the second one wrote it.
    ASSERT_EQ(queryString(first, u"ThreadingModel", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("Both"));

    HKEY clsid = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, u"Clsid", &clsid), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(clsid), QStringList{QStringLiteral("{ABCDEF}")});
    // The key was also opened as "clsid" and "Clsid", yet it is listed as it was first created,
    // and only once.
    EXPECT_EQ(subKeys(HKEY_CLASSES_ROOT), QStringList{QStringLiteral("CLSID")});
    EXPECT_TRUE(subKeys(HKEY_CURRENT_USER).isEmpty());
}

TEST_F(Registry, EnumerationIsSortedAndEndsWithNoMoreItems)
{
    HKEY parent = create(HKEY_CURRENT_USER, u"Software\\Test");
    create(HKEY_CURRENT_USER, u"Software\\Test\\beta");
    create(HKEY_CURRENT_USER, u"Software\\Test\\Alpha");
    create(HKEY_CURRENT_USER, u"Software\\Test\\gamma");
    // The keys were created as beta, Alpha, gamma, so this order comes from sorting and not from
    // creation.
    EXPECT_EQ(subKeys(parent), (QStringList{"Alpha", "beta", "gamma"}));

    OLECHAR small[3];
    DWORD length = 3;
    // "Alpha" needs 5 units and a terminating 0, so 3 are too few; the call fails and does not
    // pass off a cut name as a success.
    EXPECT_EQ(RegEnumKeyExW(parent, 0, small, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    OLECHAR name[256];
    // Restores the capacity after the failed call. Index 3 is one past the three sub-keys, 0 to 2.
    length = 256;
    EXPECT_EQ(RegEnumKeyExW(parent, 3, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, DeleteRefusesAKeyWithSubKeys)
{
    create(HKEY_LOCAL_MACHINE, u"Software\\Korvel\\QK2\\Plugins\\{X}");
    // The order matters: Plugins is refused while {X} is in it, {X} goes under another spelling
    // and is then no longer found, and the emptied Plugins can be deleted at last.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, oleLiteral(u"Software\\Korvel\\QK2\\Plugins")),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, oleLiteral(u"software\\korvel\\qk2\\plugins\\{x}")),
              ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, oleLiteral(u"Software\\Korvel\\QK2\\Plugins\\{X}")),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, oleLiteral(u"Software\\Korvel\\QK2\\Plugins")),
              ERROR_SUCCESS);
    // An empty path means the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, oleLiteral(u"")), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, TreeDeleteRemovesEverythingAndFailsTheSecondTime)
{
    create(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\InprocServer32");
    create(HKEY_CLASSES_ROOT, u"CLSID\\{C}\\Other\\Deeper");
    create(HKEY_CLASSES_ROOT, u"CLSID\\{D}");
    // InprocServer32 goes first; then Other is entered and loses Deeper before it is deleted
    // itself; {C} goes last. {D} beside it must stay.
    EXPECT_EQ(deleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{C}")), ERROR_SUCCESS);
    HKEY clsid = nullptr;
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, u"CLSID", &clsid), ERROR_SUCCESS);
    EXPECT_EQ(subKeys(clsid), QStringList{QStringLiteral("{D}")});
    // Fails at the very first open, whose code is returned unchanged.
    EXPECT_EQ(deleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{C}")), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, MissingKeysValuesAndSmallBuffers)
{
    HKEY key = nullptr;
    EXPECT_EQ(open(HKEY_CLASSES_ROOT, u"CLSID\\{none}", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    HKEY made = create(HKEY_CLASSES_ROOT, u"CLSID\\{E}");
    QString text;
    EXPECT_EQ(queryString(made, u"missing", &text), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(setString(made, nullptr, QStringLiteral("ZT4R Editor")), ERROR_SUCCESS);
    DWORD size = 0;
    // With no data buffer the call only reports the size needed, and that counts as success.
    EXPECT_EQ(RegQueryValueExW(made, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, DWORD(12 * sizeof(OLECHAR)));   // 11 units and the terminating 0
    OLECHAR small[4];
    // size is the capacity going in and the size needed coming out, so it is reset before this
    // call. The 4 units cannot hold 12, and the error still reports the full size.
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExW(made, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(small),
                               &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, DWORD(12 * sizeof(OLECHAR)));

    // Unescaped, the path has two backslashes in a row, which leaves an empty key name between
    // them.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, oleLiteral(u"CLSID\\\\x"), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    const DWORD three = 3;
    // A REG_DWORD takes 4 bytes, so a size of 2 is refused.
    EXPECT_EQ(RegSetValueExW(made, oleLiteral(u"short"), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&three), 2),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, StaleAndUnknownHandles)
{
    HKEY child = create(HKEY_CURRENT_USER, u"Gone\\Child");
    // The handle stays open while its key is deleted. Its later uses report a deleted key, unlike
    // those of a closed handle further down, which is no handle any more.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, oleLiteral(u"Gone\\Child")), ERROR_SUCCESS);
    EXPECT_EQ(setString(child, u"x", QStringLiteral("y")), ERROR_KEY_DELETED);
    OLECHAR name[256];
    DWORD length = 256;
    EXPECT_EQ(RegEnumKeyExW(child, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);

    HKEY closed = create(HKEY_CURRENT_USER, u"Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // Takes the handle just closed, the last one added, off the list so that TearDown does not
    // close it again.
    m_open.pop_back();
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setString(closed, u"x", QStringLiteral("y")), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, AForeignFileIsRefusedAndLeftUntouched)
{
    // This is well-formed JSON, so the refusal has to come from what it holds and not from a parse
    // error.
    const QByteArray foreign = "{\"some\": \"other program's settings\"}";
    {
        // The inner block closes the file, so its bytes are written out before the registry reads
        // it.
        QFile file(zt4rRegistryFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, oleLiteral(u"CLSID"), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB);
    EXPECT_EQ(key, nullptr);
    QFile file(zt4rRegistryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole content is compared, so even a harmless rewrite of the same JSON in another layout
    // would fail.
    EXPECT_EQ(file.readAll(), foreign);
}

} // namespace
