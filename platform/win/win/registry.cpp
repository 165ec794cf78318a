/*
 * Keeps a registry in one JSON file and serves the Reg calls from it. Calls that read or change
 * keys run a body through transact, which takes both locks, loads the file into a Tree and writes
 * it back only when the body succeeds and reports a change. No tree outlives its transaction, so
 * an open handle is just a number that s_handles maps to a root and a path of key names, looked up
 * afresh in each transaction.
 */
#include "win/winreg.h"

#include "win/checkedfile.h"
#include "win/olestr.h"
#include "win/platformlog.h"
#include "win/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxNameLength = 255;
constexpr int kLockTimeoutMs = 10000;
const char* const kFormat = "zt4r-registry";
// The order must match rootIndex, whose result also indexes Tree::roots. The names are keys in the
// file as well: loadTree accepts a missing root, so after a renaming the old branch would read as
// empty and be lost at the next save.
const char* const kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct Value {
    QString name;
    DWORD type = REG_SZ;
    QString text;
    quint32 number = 0;
};

struct Node {
    QString name;
    std::vector<Node> keys;
    std::vector<Value> values;

    Node* child(const QString& wanted)
    {
        auto it = std::find_if(keys.begin(), keys.end(),
                               [&](const Node& n) { return sameName(n.name, wanted); });
        return it == keys.end() ? nullptr : &*it;
    }
    Value* value(const QString& wanted)
    {
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const Value& v) { return sameName(v.name, wanted); });
        return it == values.end() ? nullptr : &*it;
    }
    // Sub-keys in the order enumeration gives them.
    std::vector<const Node*> sortedKeys() const
    {
        std::vector<const Node*> sorted;
        for (const Node& n : keys)
            sorted.push_back(&n);
        // Needed because a reloaded tree has the case-sensitive order of QJsonObject, "B" before
        // "a", while enumeration gives "a" before "B".
        std::stable_sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
            return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
        });
        return sorted;
    }
};

// ---- the file form: {"format": ..., "version": 1, "roots": {name: node}}, node = {"keys": {...},
// "values": {name: {"type": "REG_SZ"|"REG_DWORD", "data": text|number}}}

QJsonObject nodeToJson(const Node& node)
{
    QJsonObject keys;
    for (const Node& k : node.keys)
        keys.insert(k.name, nodeToJson(k));
    QJsonObject values;
    for (const Value& v : node.values) {
        QJsonObject entry;
        if (v.type == REG_DWORD) {
            entry.insert(QStringLiteral("type"), QStringLiteral("REG_DWORD"));
            entry.insert(QStringLiteral("data"), static_cast<qint64>(v.number));
        } else {
            entry.insert(QStringLiteral("type"), QStringLiteral("REG_SZ"));
            entry.insert(QStringLiteral("data"), v.text);
        }
        values.insert(v.name, entry);
    }
    QJsonObject out;
    out.insert(QStringLiteral("keys"), keys);
    out.insert(QStringLiteral("values"), values);
    return out;
}

// Fills node depth first and stops at the first bad entry, leaving node half filled; loadTree then
// reports the file as corrupt. A missing "keys" or "values" object reads as empty, but an unknown
// type or data that does not fit its type is an error.
bool nodeFromJson(const QJsonObject& json, Node& node)
{
    const QJsonObject keys = json.value(QStringLiteral("keys")).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!it.value().isObject())
            return false;
        Node child;
        child.name = it.key();
        if (!nodeFromJson(it.value().toObject(), child))
            return false;
        node.keys.push_back(std::move(child));
    }
    const QJsonObject values = json.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const QString type = entry.value(QStringLiteral("type")).toString();
        const QJsonValue data = entry.value(QStringLiteral("data"));
        Value v;
        v.name = it.key();
        if (type == QLatin1String("REG_SZ") && data.isString()) {
            v.type = REG_SZ;
            v.text = data.toString();
        } else if (type == QLatin1String("REG_DWORD") && data.isDouble()) {
            v.type = REG_DWORD;
            v.number = static_cast<quint32>(data.toInteger());
        } else {
            return false;
        }
        node.values.push_back(std::move(v));
    }
    return true;
}

struct Tree {
    Node roots[3];
};

// Corrupt ends the transaction before its body runs. Refused lets the body run on an empty tree
// but bars writing. A missing or blank file is Ok, so the first write can fill it.
enum class LoadResult { Ok, Corrupt, Refused };

// Reads the tree of the file at path. A file that cannot be read as a registry file of at most
// kLargestRegistryFile bytes (a folder, a named pipe, a device, a larger file, one without read
// access) is refused with the reason in why, and the tree stays empty.
LoadResult loadTree(const QString& path, Tree& tree, QString* why)
{
    for (int i = 0; i < 3; ++i)
        tree.roots[i].name = QString::fromLatin1(kRootNames[i]);
    QFile file(path);
    if (!file.exists())
        return LoadResult::Ok;
    QByteArray bytes;
    if (!openRegularFile(file, kLargestRegistryFile, why)
        || !readAtMost(file, kLargestRegistryFile, &bytes, why))
        return LoadResult::Refused;
    if (bytes.trimmed().isEmpty())
        return LoadResult::Ok;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject top = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || top.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        return LoadResult::Corrupt;
    const QJsonObject roots = top.value(QStringLiteral("roots")).toObject();
    for (int i = 0; i < 3; ++i) {
        const QJsonValue root = roots.value(tree.roots[i].name);
        if (!root.isUndefined() && (!root.isObject() || !nodeFromJson(root.toObject(), tree.roots[i])))
            return LoadResult::Corrupt;
    }
    return LoadResult::Ok;
}

// Rebuilds the document from the tree alone; anything loadTree did not take over from the file is
// not written again.
bool saveTree(const QString& path, const Tree& tree)
{
    QJsonObject roots;
    for (const Node& root : tree.roots)
        roots.insert(root.name, nodeToJson(root));
    QJsonObject top;
    top.insert(QStringLiteral("format"), QString::fromLatin1(kFormat));
    top.insert(QStringLiteral("version"), 1);
    top.insert(QStringLiteral("roots"), roots);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return bool(writeFileChecked(path, QJsonDocument(top).toJson(QJsonDocument::Indented)));
}

// ---- handles

struct OpenKey {
    int root;
    QStringList path;
};

QMutex s_lock;   // one transaction at a time in this process; the lock file orders processes
QString s_refusalTold; // the last refusal of the file that was logged, told once
// Guarded by s_lock, like s_nextHandle and s_refusalTold. newHandle and resolveHandle take no lock
// themselves and rely on running inside a transaction.
QHash<quintptr, OpenKey> s_handles;
quintptr s_nextHandle = 0x10000;

int rootIndex(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT)
        return 0;
    if (key == HKEY_CURRENT_USER)
        return 1;
    if (key == HKEY_LOCAL_MACHINE)
        return 2;
    return -1;
}

// The key a handle stands for; false for an unknown handle.
bool resolveHandle(HKEY key, OpenKey& out)
{
    const int root = rootIndex(key);
    if (root >= 0) {
        out = {root, {}};
        return true;
    }
    auto it = s_handles.constFind(reinterpret_cast<quintptr>(key));
    if (it == s_handles.constEnd())
        return false;
    out = *it;
    return true;
}

// Numbers go up, 0x10000, then 0x10010, so a closed handle is not mistaken for a later one.
// Opening a key twice gives two handles, closed separately.
HKEY newHandle(const OpenKey& key)
{
    const quintptr id = s_nextHandle;
    s_nextHandle += 16;
    s_handles.insert(id, key);
    return reinterpret_cast<HKEY>(id);
}

// Splits a sub-key path at '\'; false for an empty component or an over-long name.
bool splitPath(LPCOLESTR subKey, QStringList& out)
{
    // An empty path leaves out empty and stands for the key itself. "A\B" gives A and B; "A\" ends
    // in an empty part and is turned down.
    out.clear();
    const QString text = qStringFromOle(subKey);
    if (text.isEmpty())
        return true;
    out = text.split(QLatin1Char('\\'));
    return std::none_of(out.begin(), out.end(), [](const QString& part) {
        return part.isEmpty() || part.size() > kMaxNameLength;
    });
}

// Follows the path by name and gives null once a part is missing, which is how a handle to a
// deleted key is noticed. If that path is created again, the old handle finds the new key.
Node* findNode(Tree& tree, const OpenKey& key)
{
    Node* node = &tree.roots[key.root];
    for (const QString& part : key.path) {
        node = node->child(part);
        if (!node)
            return nullptr;
    }
    return node;
}

// The node a handle stands for: ERROR_INVALID_HANDLE for an unknown handle,
// ERROR_KEY_DELETED when its key has gone.
LONG nodeOfHandle(Tree& tree, HKEY key, Node*& node, OpenKey* handle = nullptr)
{
    OpenKey resolved;
    if (!resolveHandle(key, resolved))
        return ERROR_INVALID_HANDLE;
    node = findNode(tree, resolved);
    if (!node)
        return ERROR_KEY_DELETED;
    if (handle)
        *handle = resolved;
    return ERROR_SUCCESS;
}

QString valueName(LPCOLESTR name)
{
    const QString text = qStringFromOle(name);
    return text.isNull() ? QString("") : text;
}

// Runs body on the registry tree under both locks; writes the tree back when body returns
// ERROR_SUCCESS and set changed.
template <typename Body>
LONG transact(Body body)
{
    // The mutex comes first: threads of this process queue here instead of using up the lock
    // file's timeout, and it guards the handle table that body uses. It is not recursive, so a
    // body that started another transaction would wait on itself.
    QMutexLocker guard(&s_lock);
    const QString path = zt4rRegistryFile();
    // The lock file lies beside the registry file, so the folder must exist even for a plain read.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lockFile(path + QStringLiteral(".lock"));
    if (!lockFile.tryLock(kLockTimeoutMs)) {
        qCWarning(lcPlatform) << "registry: cannot lock" << path;
        return ERROR_ACCESS_DENIED;
    }
    Tree tree;
    QString why;
    const LoadResult loaded = loadTree(path, tree, &why);
    switch (loaded) {
    case LoadResult::Ok:
        break;
    case LoadResult::Corrupt:
        qCWarning(lcPlatform) << "registry: not a registry file, left untouched:" << path;
        return ERROR_BADDB;
    case LoadResult::Refused:
        // Read as no registry at all; what is there is never written over.
        if (const QString told = path + QLatin1Char('\n') + why; told != s_refusalTold) {
            // Path and reason are compared together, so another reason is logged again while a
            // repeated refusal stays quiet.
            s_refusalTold = told;
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("registry not read from '%1': %2. The editor goes on as "
                                  "without a registry and leaves the file as it is.")
                       .arg(path, why);
        }
        break;
    }
    bool changed = false;
    // When body returns an error, its edits to tree are dropped with the tree.
    const LONG result = body(tree, changed);
    // Has to come before saveTree: the tree started out empty here, and saving it would write over
    // a file that was never read.
    if (result == ERROR_SUCCESS && changed && loaded == LoadResult::Refused)
        return ERROR_REGISTRY_IO_FAILED;
    if (result == ERROR_SUCCESS && changed && !saveTree(path, tree)) {
        qCWarning(lcPlatform) << "registry: cannot write" << path;
        return ERROR_REGISTRY_IO_FAILED;
    }
    return result;
}

// Opens (and with create, makes) subKey below key; the new handle goes to result.
LONG openKey(HKEY key, LPCOLESTR subKey, bool create, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    QStringList parts;
    if (!splitPath(subKey, parts))
        return ERROR_INVALID_PARAMETER;
    return transact([&](Tree& tree, bool& changed) -> LONG {
        Node* node = nullptr;
        OpenKey target;
        if (const LONG error = nodeOfHandle(tree, key, node, &target))
            return error;
        bool created = false;
        // With no parts the loop is skipped and the caller gets another handle to the same key.
        // Creating "A\B\C" when only A exists makes B, then C inside it.
        for (const QString& part : parts) {
            Node* next = node->child(part);
            if (!next) {
                if (!create)
                    return ERROR_FILE_NOT_FOUND;
                // push_back may move the children of node, so next is taken only afterwards; node
                // itself lies outside that vector and stays valid.
                node->keys.push_back(Node{part, {}, {}});
                next = &node->keys.back();
                created = true;
            }
            // The handle keeps the stored spelling, not the caller's.
            target.path.append(next->name);
            node = next;
        }
        changed = created;
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = newHandle(target);
        return ERROR_SUCCESS;
    });
}

} // namespace

// ZT4R_REGISTRY names the file itself, XDG_CONFIG_HOME only a folder: /tmp/c gives
// /tmp/c/zt4r-platform/registry.json. Each transaction asks again.
QString zt4rRegistryFile()
{
    const QString configured = qEnvironmentVariable("ZT4R_REGISTRY");
    if (!configured.isEmpty())
        return configured;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/zt4r-platform/registry.json");
}

LONG RegCreateKeyExW(HKEY key, LPCOLESTR subKey, DWORD, LPOLESTR, DWORD, REGSAM, void*,
                     HKEY* result, DWORD* disposition)
{
    return openKey(key, subKey, true, result, disposition);
}

LONG RegOpenKeyExW(HKEY key, LPCOLESTR subKey, DWORD, REGSAM, HKEY* result)
{
    return openKey(key, subKey, false, result, nullptr);
}

// Handles live in memory, so the mutex is enough and the file is not touched. Root keys have no
// table entry and may be closed repeatedly; closing another handle twice gives
// ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key)
{
    if (rootIndex(key) >= 0)
        return ERROR_SUCCESS;
    QMutexLocker guard(&s_lock);
    return s_handles.remove(reinterpret_cast<quintptr>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Checks and converts the data before transact, so bad arguments cost neither lock nor file
// access. Only the two types that the file form knows are accepted; nodeToJson would label any
// other as REG_SZ.
LONG RegSetValueExW(HKEY key, LPCOLESTR name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    Value value;
    value.name = valueName(name);
    value.type = type;
    if (value.name.size() > kMaxNameLength)
        return ERROR_INVALID_PARAMETER;
    if (type == REG_SZ) {
        if (!data && size > 0)
            return ERROR_INVALID_PARAMETER;
        // size counts bytes, so 7 bytes give 3 units. The copy frees data from alignment demands
        // and bounds the search for a terminator: unterminated text is taken whole, and text after
        // the first terminator is dropped.
        const qsizetype units = size / sizeof(OLECHAR);
        std::vector<char16_t> text(units);
        if (units > 0)
            std::memcpy(text.data(), data, units * sizeof(OLECHAR));
        const auto end = std::find(text.begin(), text.end(), u'\0');
        value.text = QString::fromUtf16(text.data(), end - text.begin());
    } else if (type == REG_DWORD) {
        if (!data || size < sizeof(quint32))
            return ERROR_INVALID_PARAMETER;
        std::memcpy(&value.number, data, sizeof(quint32));
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return transact([&](Tree& tree, bool& changed) -> LONG {
        Node* node = nullptr;
        if (const LONG error = nodeOfHandle(tree, key, node))
            return error;
        if (Value* existing = node->value(value.name)) {
            value.name = existing->name;   // the first spelling stays
            *existing = value;
        } else {
            node->values.push_back(value);
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, LPCOLESTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    const QString wanted = valueName(name);
    return transact([&](Tree& tree, bool&) -> LONG {
        Node* node = nullptr;
        if (const LONG error = nodeOfHandle(tree, key, node))
            return error;
        const Value* value = node->value(wanted);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        // Filled in before the size is checked, so the caller learns the type even with
        // ERROR_MORE_DATA.
        if (type)
            *type = value->type;
        // In bytes, terminator included: "abc" needs 4 units, 8 bytes. Between a call that asks
        // for the size and the one that fetches the data, another process may store a longer text,
        // so the second can still give ERROR_MORE_DATA.
        const DWORD needed = value->type == REG_DWORD
                                 ? DWORD(sizeof(quint32))
                                 : DWORD((value->text.size() + 1) * sizeof(OLECHAR));
        if (!data) {
            if (size)
                *size = needed;
            return ERROR_SUCCESS;
        }
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (value->type == REG_DWORD)
            std::memcpy(data, &value->number, sizeof(quint32));
        else
            std::memcpy(data, oleFromQString(value->text), needed);
        *size = needed;
        return ERROR_SUCCESS;
    });
}

// Each call loads and sorts afresh, so index counts the keys as they are now. With A, B and C,
// deleting A makes B number 0, and a caller going on to 1 gets C.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPOLESTR name, DWORD* nameLength, DWORD*,
                   LPOLESTR keyClass, DWORD* classLength, FILETIME* lastWrite)
{
    if (!name || !nameLength)
        return ERROR_INVALID_PARAMETER;
    return transact([&](Tree& tree, bool&) -> LONG {
        Node* node = nullptr;
        if (const LONG error = nodeOfHandle(tree, key, node))
            return error;
        const std::vector<const Node*> sorted = node->sortedKeys();
        if (index >= sorted.size())
            return ERROR_NO_MORE_ITEMS;
        const QString& found = sorted[index]->name;
        // Lengths are in units, with the terminator on the way in and without it on the way out:
        // "Fonts" needs 6 and returns 5. If the name does not fit, nameLength stays unchanged.
        if (*nameLength < DWORD(found.size() + 1))
            return ERROR_MORE_DATA;
        std::memcpy(name, oleFromQString(found), (found.size() + 1) * sizeof(OLECHAR));
        *nameLength = DWORD(found.size());
        if (keyClass && classLength && *classLength > 0) {
            keyClass[0] = 0;
            *classLength = 0;
        }
        if (lastWrite)
            *lastWrite = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCOLESTR subKey)
{
    QStringList parts;
    if (!splitPath(subKey, parts))
        return ERROR_INVALID_PARAMETER;
    return transact([&](Tree& tree, bool& changed) -> LONG {
        Node* node = nullptr;
        OpenKey target;
        if (const LONG error = nodeOfHandle(tree, key, node, &target))
            return error;
        // A handle on A with "B\C" gives A, B, C; takeLast then leaves the parent's path and the
        // name to remove. An empty subKey therefore removes the handle's own key.
        target.path += parts;
        if (target.path.isEmpty())
            return ERROR_ACCESS_DENIED;   // a root stays
        const QString last = target.path.takeLast();
        Node* parent = findNode(tree, target);
        Node* victim = parent ? parent->child(last) : nullptr;
        if (!victim)
            return ERROR_FILE_NOT_FOUND;
        // Deletion is not recursive: sub-keys must go first, while the key's values go with it.
        if (!victim->keys.empty())
            return ERROR_ACCESS_DENIED;
        // victim points into the parent's vector, so its distance from data() is the index to
        // erase; the pointer must not be used afterwards.
        parent->keys.erase(parent->keys.begin() + (victim - parent->keys.data()));
        changed = true;
        return ERROR_SUCCESS;
    });
}
