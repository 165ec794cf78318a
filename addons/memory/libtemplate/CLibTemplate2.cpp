// The scene library window: setup, binding, scroll ties, keys, commands and file buttons.
#include "CLibTemplate2.h"

#include "COnOffButton.h"
#include "CSpanningHeader.h"
#include "LibraryWindowParts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>

namespace {

// Where the scene layout puts its time stamp, and the room a cell's text keeps at its sides.
constexpr int kTimeStampColumn = 12;
constexpr int kCellMargin = 5;
// The largest cell picture (FADING), one variant high.
constexpr QSize kPictureSize(56, 14);
constexpr int kRowPadding = 2;

// Rows of one fixed height, whatever their cells hold.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), m_height };
    }

private:
    int m_height;
};

} // namespace

CLibTemplate2::CLibTemplate2(IGenericEditorPluginInterface* addOn, QWidget* parent)
    : TEditorWindow(addOn, parent)
{
    // The command buttons are push buttons: they come back up after every click, whether or
    // not a list took the command.
    for (COnOffButton* b : { onoffStore, onoffRecall, onoffClear, onoffUndo, onoffProtect }) {
        b->setHasDisableImage(true);
        b->setToggleButton(false);
    }
    languageChange();
    resize(std::max(843, minimumSizeHint().width()), std::max(567, minimumSizeHint().height()));

    connect(onoffFileOpen, &QPushButton::clicked, this, &CLibTemplate2::FileOpenEvent);
    connect(onoffFileClose, &QPushButton::clicked, this, &CLibTemplate2::FileCloseEvent);
    connect(onoffFileSave, &QPushButton::clicked, this, &CLibTemplate2::FileSaveEvent);
    connect(onoffFileSaveAs, &QPushButton::clicked, this, &CLibTemplate2::FileSaveAsEvent);
    connect(onoffStore, &QPushButton::clicked, this, &CLibTemplate2::MainStoreEvent);
    connect(onoffRecall, &QPushButton::clicked, this, &CLibTemplate2::MainRecallEvent);
    connect(onoffClear, &QPushButton::clicked, this, &CLibTemplate2::MainClearEvent);
    connect(onoffUndo, &QPushButton::clicked, this, &CLibTemplate2::MainUndoEvent);
    connect(onoffProtect, &QPushButton::clicked, this, &CLibTemplate2::MainProtectEvent);
}

CLibTemplate2::~CLibTemplate2()
{
    // The lists outlive this part of the window: their bars no longer reach it. The rows point
    // at the documents: they go first.
    for (CListWidge* list : { cListFile2, cListFile, cListInternal2, cListInternal }) {
        list->verticalScrollBar()->disconnect(this);
        list->clear();
    }
}

void CLibTemplate2::languageChange()
{
    setWindowTitle(tr("Scene"));
    for (COnOffButton* b : { onoffFileOpen, onoffFileClose, onoffFileSave, onoffFileSaveAs,
             onoffStore, onoffRecall, onoffClear, onoffUndo, onoffProtect })
        b->setText(QString());
}

void CLibTemplate2::goSetupWindow(IMemAPI* api, int library, const QString& title,
    const QString& title2, const QString& widths, const QString& widths2, bool, bool showProtect)
{
    for (CListWidge* list : { cListFile, cListFile2, cListInternal, cListInternal2 }) {
        list->header()->setSectionsClickable(false);
        list->header()->setEnabled(false);
    }
    cListInternal->setColTitles(title);
    cListInternal->setColSizes(widths);
    cListInternal2->setColTitles(title2);
    cListInternal2->setColSizes(widths2);
    cListFile->setColTitles(title);
    cListFile->setColSizes(widths);
    cListFile2->setColTitles(title2);
    cListFile2->setColSizes(widths2);

    const std::pair<CLibTemplateListFiller*, CListWidge*> consoles[]
        = { { &m_filler, cListInternal }, { &m_detailFiller, cListInternal2 } };
    for (const auto& [filler, list] : consoles) {
        filler->setMemAPI(api);
        filler->setList(list);
        list->setConsoleList(1);
        filler->fill(library);
        list->setStore(onoffStore);
        list->setRecall(onoffRecall);
        list->setClear(onoffClear);
        list->setUndo(onoffUndo);
    }
    const std::pair<CLibTemplateFile*, CListWidge*> files[]
        = { { &m_file, cListFile }, { &m_detailFile, cListFile2 } };
    for (const auto& [document, list] : files) {
        document->setFileList(list);
        document->setMemAPI(api);
        document->setNameLabel(lblDisplay);
        document->fillFileList(library);
        list->setStore(onoffStore);
        list->setRecall(onoffRecall);
        list->setClear(onoffClear);
        list->setUndo(onoffUndo);
    }
    onoffProtect->setVisible(showProtect);
    if (showProtect) {
        for (CListWidge* list : { cListInternal, cListInternal2, cListFile, cListFile2 })
            list->setProtect(onoffProtect);
    }
    cListFile->setPartnerList(cListInternal);
    cListFile2->setPartnerList(cListInternal);
    cListInternal->setPartnerList(cListFile);
    cListInternal2->setPartnerList(cListFile);

    layOutPairs();
    cListFile->setPair(cListFile2);
    cListFile2->setPair(cListFile);
    cListFile->installEventFilter(this);
    cListInternal->installEventFilter(this);
    cListInternal->setPair(cListInternal2);
    cListInternal2->setPair(cListInternal);

    if (api) {
        api->MAPI_signalSlot(
            SIGNAL(libAttrChanged(int, int, int)), this, SLOT(libAttrChanged(int, int, int)), true);
        api->MAPI_signalSlot(
            SIGNAL(libRecalled(int, int, int)), this, SLOT(libRecalled(int, int, int)), true);
    }
}

void CLibTemplate2::layOutPairs()
{
    // The detail lists keep the number and title columns, hidden, under the number list.
    const int stampWidth
        = cListInternal2->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00"))
        + 2 * kCellMargin;
    for (CListWidge* list : { cListFile2, cListInternal2 }) {
        for (int column : { 0, 1 }) {
            list->header()->setSectionResizeMode(column, QHeaderView::Interactive);
            list->setColumnHidden(column, true);
        }
        // The time stamp reads whole in any font.
        if (list->columnCount() > kTimeStampColumn)
            list->setColumnWidth(
                kTimeStampColumn, std::max(list->columnWidth(kTimeStampColumn), stampWidth));
    }
    // One row height in all four lists, so that the rows of a pair stand side by side.
    const int rowHeight
        = std::max(cListInternal->fontMetrics().height(), kPictureSize.height()) + kRowPadding;
    for (CListWidge* list : { cListFile, cListFile2, cListInternal, cListInternal2 }) {
        list->setIconSize(kPictureSize);
        list->setItemDelegate(new RowHeightDelegate(rowHeight, list));
    }
    // The headers of a pair as high as each other, so that the rows start level.
    QList<CSpanningHeader*> headers;
    for (CListWidge* list : { cListFile, cListFile2, cListInternal, cListInternal2 })
        headers << CSpanningHeader::install(list);
    int headerHeight = 0;
    for (CSpanningHeader* header : headers)
        headerHeight = std::max(headerHeight, header->sizeHint().height());
    for (CSpanningHeader* header : headers)
        header->setMinimumHeight(headerHeight);
}

void CLibTemplate2::connectModel()
{
    if (IMemAPI* api = memAPI())
        api->MAPI_signalSlot(SIGNAL(synchronized()), this, SLOT(synchronized()), true);
    // One outside bar per pair; moving any of the three bars moves the other two.
    const std::tuple<QScrollBar*, CListWidge*, CListWidge*> pairs[]
        = { { sbFileListView, cListFile, cListFile2 },
              { sbInternalDataListView, cListInternal, cListInternal2 } };
    for (const auto& [bar, number, detail] : pairs) {
        QScrollBar* own = number->verticalScrollBar();
        QScrollBar* other = detail->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        connect(own, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
        connect(own, &QScrollBar::valueChanged, other, &QScrollBar::setValue);
        connect(other, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
        // The lists lay their rows out later than a resize: the outside bar follows then.
        connect(own, &QScrollBar::rangeChanged, this, &CLibTemplate2::followScrollBars);
    }
    // The number lists end where the detail lists' rows end, above their sideways bars.
    const int barHeight = cListFile2->horizontalScrollBar()->sizeHint().height();
    for (QSpacerItem* spacer : { spacerFile, spacerInternal })
        spacer->changeSize(16, barHeight, QSizePolicy::Minimum, QSizePolicy::Minimum);
    for (QLayout* layout : { frame9->layout(), frame9_2->layout() })
        layout->invalidate();
    cListInternal->slotSelectionChanged();
}

void CLibTemplate2::followScrollBars()
{
    const std::pair<CListWidge*, QScrollBar*> pairs[]
        = { { cListFile, sbFileListView }, { cListInternal, sbInternalDataListView } };
    for (const auto& [list, bar] : pairs)
        NSLibraryWindow::copyScrollSteps(*list->verticalScrollBar(), *bar);
}

void CLibTemplate2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followScrollBars();
}

void CLibTemplate2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrollBars();
}

bool CLibTemplate2::eventFilter(QObject* watched, QEvent* event)
{
    // Left and right work the detail list, the one of a pair that scrolls sideways.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            CListWidge* detail = watched == cListFile ? static_cast<CListWidge*>(cListFile2)
                : watched == cListInternal            ? static_cast<CListWidge*>(cListInternal2)
                                                      : nullptr;
            if (detail) {
                // The detail list moves sideways from a current row; it takes the number
                // list's, leaving the selection alone.
                const auto* number = static_cast<CListWidge*>(watched);
                const int row = number->indexOfTopLevelItem(number->currentItem());
                if (QTreeWidgetItem* same = detail->topLevelItem(std::max(row, 0)))
                    detail->setCurrentItem(same, 0, QItemSelectionModel::NoUpdate);
                QCoreApplication::sendEvent(detail, event);
                return true;
            }
        }
    }
    return false;
}

void CLibTemplate2::repaintConsole()
{
    cListInternal->viewport()->update();
    cListInternal2->viewport()->update();
}

void CLibTemplate2::libAttrChanged(int libKind, int, int)
{
    if (libKind == NSLibrary::kScene)
        repaintConsole();
}

void CLibTemplate2::libRecalled(int libKind, int, int)
{
    if (libKind != NSLibrary::kScene)
        return;
    repaintConsole();
    cListInternal->slotSelectionChanged();
}

void CLibTemplate2::synchronized()
{
    cListInternal->slotSelectionChanged();
}

CPairedListWidge* CLibTemplate2::commandTarget() const
{
    for (CPairedListWidge* list : { static_cast<CPairedListWidge*>(cListInternal),
             static_cast<CPairedListWidge*>(cListInternal2),
             static_cast<CPairedListWidge*>(cListFile),
             static_cast<CPairedListWidge*>(cListFile2) }) {
        if (list->hasFocus())
            return list;
    }
    return nullptr;
}

void CLibTemplate2::runOnTarget(void (CListWidge::*command)())
{
    CPairedListWidge* target = commandTarget();
    if (!target)
        return;
    (target->*command)();
    if (target == cListFile)
        m_file.setDirty();
    else if (target == cListFile2)
        m_detailFile.setDirty();
}

void CLibTemplate2::MainStoreEvent()
{
    runOnTarget(&CListWidge::Store);
}

void CLibTemplate2::MainRecallEvent()
{
    runOnTarget(&CListWidge::Recall);
}

void CLibTemplate2::MainProtectEvent()
{
    runOnTarget(&CListWidge::Protect);
}

void CLibTemplate2::MainClearEvent()
{
    CPairedListWidge* target = commandTarget();
    runOnTarget(&CListWidge::Clear);
    // A file whose last entry was just cleared counts as clean.
    if (target == cListFile || target == cListFile2)
        m_file.DSL_setDocumentDirty(m_file.hasValidEntry());
}

void CLibTemplate2::MainUndoEvent()
{
    CPairedListWidge* target = commandTarget();
    if (!target)
        target = cListInternal;
    target->Undo(true);
    if (target == cListFile)
        m_file.setDirty();
    else if (target == cListFile2)
        m_detailFile.setDirty();
    m_file.DSL_setDocumentDirty(m_file.hasValidEntry());
}

void CLibTemplate2::runFileCommand(COnOffButton* button, const std::function<void()>& command)
{
    if (m_detailFile.DSL_documentDirty())
        m_file.DSL_setDocumentDirty(true);
    command();
    // Back to the state it had before the click, whatever the outcome.
    button->toggle();
    cListFile2->viewport()->update();
    m_detailFile.DSL_setDocumentDirty(m_file.DSL_documentDirty());
}

void CLibTemplate2::FileOpenEvent()
{
    runFileCommand(onoffFileOpen, [this] { m_file.open(); });
}

void CLibTemplate2::FileCloseEvent()
{
    runFileCommand(onoffFileClose, [this] { m_file.close(true); });
}

void CLibTemplate2::FileSaveEvent()
{
    runFileCommand(onoffFileSave, [this] { m_file.save(); });
}

void CLibTemplate2::FileSaveAsEvent()
{
    runFileCommand(onoffFileSaveAs, [this] { m_file.saveAs(); });
}

void CLibTemplate2::closeEvent(QCloseEvent* event)
{
    event->accept();
}

bool CLibTemplate2::event(QEvent* event)
{
    if (NSLibraryWindow::handleReadyForClose(
            *this, event, [this](bool clearList) { return readyForClose(clearList); }))
        return true;
    return TEditorWindow::event(event);
}
