// CLibTemplateFile: the document behind a file list: a library file on disk, whose entries live
// in the model's file buffer of the library, written and read as one QKT file record.
#pragma once

#include "TDocuSaveLoad.h"

#include <QByteArray>
#include <QString>

class CListWidge;
class IMemAPI;
class IMemAPIxtnd;
class QLabel;

class CLibTemplateFile : public NS_Utilities::TDocuSaveLoad {
public:
    // The container name every library file carries.
    static constexpr char kContainerName[] = "ZT4R [WIN, 3.0.2.44]";

    CLibTemplateFile();

    void setMemAPI(IMemAPI* api) { m_api = api; }
    void setNameLabel(QLabel* label);
    void setFileList(CListWidge* list);
    CListWidge* fileList() const { return m_list; }
    int library() const { return m_library; }
    void fillFileList(int library);
    LONG open();
    LONG save();
    LONG saveAs();
    bool hasValidEntry() const;
    bool close(bool clearList);
    void setDirty() { DSL_setDocumentDirty(true); }
    // Takes the name and the modified flag the model keeps for the library again: another
    // window of the library may have opened, saved or closed the file meanwhile.
    void followModel();

    // The record kind of a library's entries in a file; 0 for a library without one.
    static int dataKind(int library);
    // The file image of the list's entries, top row first.
    QByteArray fileImage() const;

    QString DSL_documentTitle() const override;
    void DSL_newDocument() override { }
    LONG DSL_okToLoad(QWidget* parent, int fileType, QFile& file) override;
    void DSL_setDocumentDirty(bool dirty) override;
    LONG DSL_writeDocument(QDataStream& stream, int fileType) override;
    LONG DSL_readDocument(QDataStream& stream, int fileType) override;
    void DSL_beforeLoad(int fileType) override;
    void DSL_setDocumentName(const QString& name) override;
    QString DSL_applicationName() const override;
    QString DSL_documentKind() const override;
    // What a file of the library holds at most: every entry at the size of its slot.
    qint64 DSL_largestFile(int fileType) const override;

private:
    enum class Reading { Read, Refused, OtherKind };
    // Reads an image's records; applies them to the rows only when apply is set.
    Reading read(const QByteArray& image, bool apply);
    IMemAPIxtnd* extended() const;
    void showName();
    // A library without a data kind cannot be saved: says so and answers true.
    bool refusesSaving() const;
    // Save and Save As: the checks they share, then the document's write.
    LONG saveWith(LONG (CLibTemplateFile::*write)(QWidget*, int));

    CListWidge* m_list = nullptr;
    IMemAPI* m_api = nullptr;
    QLabel* m_label = nullptr;
    int m_library = -1;
};
