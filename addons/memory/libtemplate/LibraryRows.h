// The rows of the library lists: one library entry each, of the console memory or of the
// library file buffer, read and written through the model's library object of the entry.
#pragma once

#include "CListWidge.h"
#include "IMemAPI.h"

#include <QMap>

class CBaseListItemElem;
class CLibTemplateFile;

// Library numbers of the console model.
namespace NSLibrary {
constexpr int kScene = 0;
constexpr int kInputEq = 5;
constexpr int kOutputEq = 6;
constexpr int kDynamics = 7;
constexpr int kGeq = 8;
constexpr int kEffect = 9;
// "Input EQ Library" and the like; empty for libraries without a window of their own.
QString libraryName(int library);
} // namespace NSLibrary

// A row holds no entry data: every question re-reads the entry's attributes.
class CBaseListItem : public CListWidgeItem {
public:
    CBaseListItem(int entry, CListWidge* list, IMemAPI* api);
    ~CBaseListItem() override;

    int entryNumber() const override;
    void setEntryNumber(int number) override;
    QString cellText(int column, int flag) const override;
    QPixmap cellPixmap(int column, bool variant) const override;
    bool getBuffer(QByteArray& out) const override;
    void setBuffer(const QByteArray& bytes) override;
    bool cellHasText(int column, int flag) const override;
    void setCellText(int column, const QString& text) override;
    void setCellNumber(int column, int value, int flag) override;
    QString store() override;
    QString recall() override;
    QString clear() override;
    void undo() override;
    QString toggleProtect() override;
    bool isReadOnly() const override;
    bool isProtected() const override;
    bool isValid() const override;
    bool hasUndo() const override;
    IMemAPI* memAPI() const override { return m_api; }
    void clearUndo() override;
    QString libraryName() const override { return NSLibrary::libraryName(m_library); }
    QVariant data(int column, int role) const override;
    // Lists sort by entry number, whatever the column.
    bool operator<(const QTreeWidgetItem& other) const override;
    int compare(const QTreeWidgetItem* other) const;

    virtual void buildCells(int entry) = 0;
    int lastEntry(int entry);
    int firstEntry(int entry);
    int presetCount(int entry);

    QObject* libraryObject() const;
    QObject* setEntry(int entry);
    void insertCell(int column, CBaseListItemElem* cell);
    CBaseListItemElem* cell(int column) const { return m_cells.value(column); }
    const QMap<int, CBaseListItemElem*>& cells() const { return m_cells; }
    // An attribute of the entry; null without a library object.
    QVariant attribute(const char* name) const;
    bool setAttribute(const char* name, const QVariant& value);
    bool fromFile() const { return m_file; }
    void setFromFile(bool file) { m_file = file; }
    int library() const { return m_library; }
    void setLibrary(int library) { m_library = library; }

protected:
    // The cells the row builds for its library and side.
    void buildLibraryCells(int entry, bool fileRow);
    // Comment, ALL, the seven focus bits, time stamp and fading, from column on.
    void buildSceneCells(int column);

private:
    IMemAPI::TLibraryDescription describe(int entry);

    IMemAPI* m_api;
    int m_entry = -1;
    QMap<int, CBaseListItemElem*> m_cells;
    bool m_file = false;
    int m_library = -1;
    mutable QObject* m_object = nullptr;
};

// A row of a console list, or (with a document) of a file list.
class CLibTemplateListItem : public CBaseListItem {
public:
    CLibTemplateListItem(int entry, CListWidge* list, IMemAPI* api, bool draggable);
    // A console row refuses a read-only or protected entry with a message; a file row marks
    // its document modified.
    void setBuffer(const QByteArray& bytes) override;
    bool doubleClicked(int column, const QPoint& pos) override;
    bool clicked(int column, const QPoint& pos) override;
    void buildCells(int entry) override { buildLibraryCells(entry, false); }

    CLibTemplateFile* document() const { return m_document; }
    void setDocument(CLibTemplateFile* document) { m_document = document; }
    // The column's rectangle on this row, in viewport coordinates.
    QRect cellRect(int column) const;

private:
    bool handle(int column, bool doubleClick, const QPoint& pos);

    CLibTemplateFile* m_document = nullptr;
};

// A row of a file list: no R column but for the scene library.
class CLibTemplateFileListItem : public CLibTemplateListItem {
public:
    using CLibTemplateListItem::CLibTemplateListItem;
    void buildCells(int entry) override { buildLibraryCells(entry, true); }
};

// Fills a console list with every entry of a library, from the last down.
class CLibTemplateListFiller {
public:
    void setMemAPI(IMemAPI* api) { m_api = api; }
    void setList(CListWidge* list) { m_list = list; }
    CListWidge* list() const { return m_list; }
    void fill(int library);

private:
    IMemAPI* m_api = nullptr;
    CListWidge* m_list = nullptr;
};
