// The library lists: rows of library entries in columns, the commands the window's buttons run
// on the selected rows, and drops between the console list and a file list.
#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class COnOffButton;
class IMemAPI;
class CListWidge;

// One row. The library rows override the operations; this base holds plain cell texts and has
// no library behind it (its commands do nothing and it is never valid).
class CListWidgeItem : public QTreeWidgetItem {
public:
    explicit CListWidgeItem(CListWidge* list, int entry = -1);
    ~CListWidgeItem() override;

    virtual int entryNumber() const { return m_entry; }
    virtual void setEntryNumber(int entry) { m_entry = entry; }
    virtual QString cellText(int column, int flag) const;
    virtual QPixmap cellPixmap(int column, bool variant) const;
    virtual bool getBuffer(QByteArray& out) const;
    virtual void setBuffer(const QByteArray& bytes);
    virtual bool cellHasText(int column, int flag) const;
    virtual void setCellText(int column, const QString& text);
    virtual void setCellNumber(int column, int value, int flag);
    // The commands: a non-empty text is an error to show.
    virtual QString store() { return {}; }
    virtual QString recall() { return {}; }
    virtual QString clear() { return {}; }
    virtual void undo() { }
    virtual QString toggleProtect() { return {}; }
    virtual bool isReadOnly() const { return false; }
    virtual bool isProtected() const { return false; }
    virtual bool isValid() const { return false; }
    virtual bool hasUndo() const { return false; }
    virtual IMemAPI* memAPI() const { return nullptr; }
    virtual void clearUndo() { }
    virtual QString libraryName() const { return {}; }
    // True when the row handled the click itself.
    virtual bool doubleClicked(int column, const QPoint& pos);
    virtual bool clicked(int column, const QPoint& pos);

    QVariant data(int column, int role) const override;
    CListWidge* listWidge() const;

private:
    int m_entry;
    QMap<int, QString> m_texts;
    QByteArray m_buffer;
};

// Columns come from ";"-separated titles and sizes; a title may hold ":"-separated sub-columns
// (each one column of its own), a title starting with "@" is an image, and a column of width 0
// is hidden. The buttons given to the list follow its selection and its rules.
class CListWidge : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QString strColTitles READ colTitles WRITE setColTitles)
    Q_PROPERTY(QString strColSizes READ colSizes WRITE setColSizes)
    Q_PROPERTY(QColor colTitle READ colTitle WRITE setColTitle)
    Q_PROPERTY(QColor colTitleBorder READ colTitleBorder WRITE setColTitleBorder)
    Q_PROPERTY(QColor colNormText READ colNormText WRITE setColNormText)
    Q_PROPERTY(QColor colSelectBack READ colSelectBack WRITE setColSelectBack)
    Q_PROPERTY(QColor colSelectText READ colSelectText WRITE setColSelectText)
    Q_PROPERTY(QColor colVertLines READ colVertLines WRITE setColVertLines)
    Q_PROPERTY(QColor colHoriLines READ colHoriLines WRITE setColHoriLines)
    Q_PROPERTY(int consoleList READ consoleList WRITE setConsoleList)
    Q_PROPERTY(int library READ library WRITE setLibrary)
    Q_PROPERTY(bool noDrag READ noDrag WRITE setNoDrag)
    Q_PROPERTY(int storeRecallArgument READ storeRecallArgument WRITE setStoreRecallArgument)
public:
    using RowRule = std::function<bool(const QList<CListWidgeItem*>& rows)>;
    // Asked before a command changes entries; true goes on.
    using Question = std::function<bool(const QString& question)>;

    explicit CListWidge(QWidget* parent = nullptr, const char* name = nullptr);
    ~CListWidge() override;

    QString colTitles() const { return m_titles; }
    void setColTitles(const QString& titles);
    QString colSizes() const { return m_sizes; }
    void setColSizes(const QString& sizes);
    // The ";" column a shown column belongs to, and its place among that column's sub-columns.
    int getRealColumn(int shownColumn, int* subColumn = nullptr) const;

    QColor colTitle() const { return m_colours[0]; }
    void setColTitle(const QColor& c) { setColour(0, c); }
    QColor colTitleBorder() const { return m_colours[1]; }
    void setColTitleBorder(const QColor& c) { setColour(1, c); }
    QColor colNormText() const { return m_colours[2]; }
    void setColNormText(const QColor& c) { setColour(2, c); }
    QColor colSelectBack() const { return m_colours[3]; }
    void setColSelectBack(const QColor& c) { setColour(3, c); }
    QColor colSelectText() const { return m_colours[4]; }
    void setColSelectText(const QColor& c) { setColour(4, c); }
    QColor colVertLines() const { return m_colours[5]; }
    void setColVertLines(const QColor& c) { setColour(5, c); }
    QColor colHoriLines() const { return m_colours[6]; }
    void setColHoriLines(const QColor& c) { setColour(6, c); }

    // 1 for a console list, 0 for a file list.
    int consoleList() const { return m_consoleList; }
    void setConsoleList(int role) { m_consoleList = role; }
    int library() const { return m_library; }
    void setLibrary(int library) { m_library = library; }
    bool noDrag() const { return m_noDrag; }
    void setNoDrag(bool noDrag) { m_noDrag = noDrag; }
    int storeRecallArgument() const { return m_argument; }
    void setStoreRecallArgument(int argument) { m_argument = argument; }
    CListWidge* partnerList() const { return m_partner; }
    void setPartnerList(CListWidge* partner) { m_partner = partner; }

    void insertItem(CListWidgeItem* item);
    CListWidgeItem* row(int index) const;
    int rowCount() const { return topLevelItemCount(); }
    QList<CListWidgeItem*> selectedRows() const;

    void setStore(COnOffButton* button);
    void setRecall(COnOffButton* button);
    void setClear(COnOffButton* button);
    void setUndo(COnOffButton* button);
    void setProtect(COnOffButton* button);
    void setStoreButtonEnablePred(RowRule rule);
    void setRecallButtonEnablePred(RowRule rule);
    void setDropEnablePred(RowRule rule);
    void setQuestion(Question question) { m_question = std::move(question); }

    // The commands, on the selected rows only.
    void Store();
    void Recall();
    void Clear();
    void Undo(bool ask);
    void Protect();
    // Every row: cleared (not read-only or protected ones) after one question; undo records
    // dropped.
    void ClearAll();
    void goClearAllUndo();
    // Copies the sources' buffers onto the rows from target on, when the drop rule agrees
    // (asked with the rows that would change); true when copied.
    bool dropRows(const QList<CListWidgeItem*>& sources, CListWidgeItem* target);
    // Edits a cell's text in place; the row takes the text on Return.
    void doEditBox(CListWidgeItem* item, int column);
    QLineEdit* editBox() const { return m_editBox; }

    // What the buttons show, for the present selection.
    bool storeAllowed() const;
    bool recallAllowed() const;
    bool clearAllowed() const;
    bool undoAllowed() const;
    bool protectAllowed() const;

public slots:
    virtual void slotSelectionChanged();

signals:
    // A command's error texts, joined.
    void commandFailed(const QString& message);

protected:
    // "1 entry", "2 entries": the number of entries a question names.
    static QString entries(int count);
    bool ask(const QString& question) const;
    void report(const QStringList& errors);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setColour(int index, const QColor& colour);
    void applyColumns();

    QString m_titles;
    QString m_sizes;
    // Per shown column: its ";" column and sub-column.
    QVector<QPair<int, int>> m_columns;
    QColor m_colours[7];
    int m_consoleList = 0;
    int m_library = -1;
    bool m_noDrag = false;
    int m_argument = 0;
    QPointer<CListWidge> m_partner;
    QPointer<COnOffButton> m_store, m_recall, m_clear, m_undo, m_protect;
    RowRule m_storeRule, m_recallRule, m_dropRule;
    Question m_question;
    QPointer<QLineEdit> m_editBox;
};

// A list paired with another that shows other columns of the same rows: selections and drops
// go to both.
class CPairedListWidge : public CListWidge {
    Q_OBJECT
public:
    explicit CPairedListWidge(QWidget* parent = nullptr, const char* name = nullptr);
    ~CPairedListWidge() override;

    void setPair(CListWidge* other);
    CListWidge* pair() const { return m_pair; }

public slots:
    void slotSelectionChanged() override;

private:
    QPointer<CListWidge> m_pair;
    bool m_mirroring = false;
};
