#include "EditorIPrefsQuery.h"

EditorIPrefsQuery::EditorIPrefsQuery(CompIMPInitialise* owner)
    : m_owner(owner)
{
}

EditorIPrefsQuery::~EditorIPrefsQuery() = default;

QVariant EditorIPrefsQuery::value(int id)
{
    return m_values.value(id);
}

QUuid EditorIPrefsQuery::portId(bool second)
{
    return QUuid::fromString(value(second ? 9 : 8).toString());
}

LONG EditorIPrefsQuery::setValue(int id, const QVariant& value)
{
    m_values.insert(id, value);
    return S_OK;
}

LONG EditorIPrefsQuery::hostService(void**)
{
    return E_FAIL;
}

LONG EditorIPrefsQuery::writeTo(QDataStream&, int)
{
    return S_OK;
}

LONG EditorIPrefsQuery::readFrom(QDataStream&, int)
{
    return S_OK;
}

LONG EditorIPrefsQuery::readSettings(QSettings&)
{
    return S_OK;
}

LONG EditorIPrefsQuery::writeSettings(QSettings&)
{
    return S_OK;
}

LONG EditorIPrefsQuery::selectSet(bool)
{
    return S_OK;
}
