// CPatchEditor: one patch grid page and its headers.
#include "CPatchEditor.h"

#include "CCursorLabel.h"
#include "CGrid.h"
#include "PatchGridSetup.h"
#include "PatchRows.h"
#include "Qt3Shims.h"
#include "WidgetUtilities.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// Builds a patch page as a two by two layout and keeps its headers level with the grid. buildPage
// creates the corner, the column header, the row header and the scrolled grid in that order, then
// connects the grid and its scroll bars. From then on signals drive it: cursor moves go to the
// port strip, scroll bar values shift the two header groups, and the event filter matches the
// spacer to the horizontal scroll bar. The header parts are optional, so the handlers test their
// pointers first.
constexpr int kStripTop = 30;
constexpr int kCellSize = 13;

QFrame* plainFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    return frame;
}

void setPicture(QWidget* widget, const QPixmap& picture)
{
    NS_Qt3::setPaletteBackgroundPixmap(widget, picture);
}

} // namespace

// Without a parent no widget is made and the accessors for the grid and the headers return null.
// The row header object is kept as a plain pointer and is not deleted here, so it has to outlive
// its use by the page.
CPatchEditor::CPatchEditor(QWidget* parent, const QString& namedAddress, int rows, int columns,
    const TPatchPageImages& images, const QString& rowPattern, const QString& columnPattern,
    CPatchRowHeader* rowHeader)
    : QObject(parent)
    , m_rows(rows)
    , m_columns(columns)
    , m_rowHeader(rowHeader)
{
    if (parent)
        buildPage(parent, namedAddress, images, rowPattern, columnPattern);
}

CPatchEditor::~CPatchEditor() = default;

void CPatchEditor::buildPage(QWidget* parent, const QString& namedAddress,
    const TPatchPageImages& images, const QString& rowPattern, const QString& columnPattern)
{
    const bool rowHeaderShown = images.rowHeader && *images.rowHeader;
    m_frame = plainFrame(parent);
    m_frame->setObjectName(QStringLiteral("patchPage"));
    auto* grid = new QGridLayout(m_frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    QFont pageFont = parent->font();
    pageFont.setFamily(QStringLiteral("Tarvik Dot Font 3"));
    pageFont.setPointSize(8);
    m_frame->setFont(pageFont);
    if (parent->layout())
        parent->layout()->addWidget(m_frame);
    // Without a row header the column header and the grid move to layout column 0.
    const int headerColumn = rowHeaderShown ? 1 : 0;

    if (images.corner && *images.corner) {
        const QPixmap picture = NS_Utilities::loadPixmap(QLatin1String(images.corner));
        auto* corner = plainFrame(m_frame);
        corner->setObjectName(QStringLiteral("corner"));
        setPicture(corner, picture);
        corner->setFixedSize(picture.size());
        grid->addWidget(corner, 0, 0);
    }

    if (images.columnHeader && *images.columnHeader) {
        const QPixmap picture = NS_Utilities::loadPixmap(QLatin1String(images.columnHeader));
        auto* outer = plainFrame(m_frame);
        outer->setObjectName(QStringLiteral("columnHeader"));
        auto* box = new QHBoxLayout(outer);
        box->setContentsMargins(0, 0, 0, 0);
        auto* inner = plainFrame(outer);
        box->addWidget(inner);
        inner->setFixedHeight(picture.height());
        outer->setFixedHeight(picture.height());
        // The group is a child of inner but in no layout, so scroll can move it freely while inner
        // clips what sticks out. A layout on inner would put it back in place.
        m_columnGroup = plainFrame(inner);
        m_columnGroup->setObjectName(QStringLiteral("columnHeaderGroup"));
        setPicture(m_columnGroup, picture);
        m_columnGroup->setGeometry(0, 0, picture.width(), picture.height());
        const QString off = images.stripOff ? QLatin1String(images.stripOff) : QString();
        const QString on = images.stripOn ? QLatin1String(images.stripOn) : QString();
        // As a child of the group the strip moves along with the header picture, and scroll needs
        // no code for it. The alternating sizes put column 3 at x = 43.
        m_cursorLabel = new CCursorLabel(m_columnGroup, "cursolLabel", off, on, m_columns,
            kCellSize, kCellSize, QStringLiteral("14;15"), true, 0, 0);
        m_cursorLabel->setGeometry(0, kStripTop, picture.width(), kCellSize);
        grid->addWidget(outer, 0, headerColumn);
    }

    if (rowHeaderShown) {
        const QPixmap picture = NS_Utilities::loadPixmap(QLatin1String(images.rowHeader));
        auto* outer = plainFrame(m_frame);
        outer->setObjectName(QStringLiteral("rowHeader"));
        auto* box = new QVBoxLayout(outer);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* inner = plainFrame(outer);
        box->addWidget(inner, 1);
        inner->setFixedWidth(picture.width());
        outer->setFixedWidth(picture.width());
        m_rowGroup = m_rowHeader ? m_rowHeader->createGroup(inner) : plainFrame(inner);
        m_rowGroup->setObjectName(QStringLiteral("rowHeaderGroup"));
        setPicture(m_rowGroup, picture);
        // Rows made by a layout keep the height of their rows.
        m_rowGroup->setGeometry(
            0, 0, picture.width(), m_rowHeader ? m_rowGroup->height() : picture.height());
        // The spacer stands for the grid's horizontal scroll bar, so that the rows stay level
        // with the grid's rows.
        m_spacer = plainFrame(outer);
        m_spacer->setObjectName(QStringLiteral("rowHeaderSpacer"));
        m_spacer->setFixedSize(
            picture.width(), outer->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        box->addWidget(m_spacer);
        // Hidden until the event filter sees the scroll bar shown.
        m_spacer->hide();
        grid->addWidget(outer, 1, 0);
    }

    m_scroll = new QScrollArea(m_frame);
    m_scroll->setObjectName(QStringLiteral("gridView"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setLineWidth(0);
    // The grid keeps its own size, so that the area scrolls it instead of stretching it to the
    // viewport.
    m_scroll->setWidgetResizable(false);
    m_grid = new CGrid(m_scroll->viewport(), "patchGrid");
    m_grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The horizontal count takes the number of rows and the vertical count the number of columns;
    // swapping them would turn the page's shape round.
    m_grid->setHorCount(m_rows);
    m_grid->setVerCount(m_columns);
    m_grid->setOrientation(0);
    m_grid->setValueAsBitMask(false);
    setGridSpacing(m_grid, rowPattern, m_rows, false);
    setGridSpacing(m_grid, columnPattern, m_columns, true);
    if (images.ball && *images.ball)
        m_grid->setBallImg(QLatin1String(images.ball));
    m_grid->setNamedAddress(namedAddress);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    // The scroll area does not size the grid, so it is done here, once the counts, the spacing and
    // the ball picture are set.
    m_grid->resize(m_grid->sizeHint());
    m_scroll->setWidget(m_grid);
    grid->addWidget(m_scroll, 1, headerColumn);

    connect(m_grid, qOverload<CGrid*, int, int>(&CGrid::aboutToChangeValue), this,
        &CPatchEditor::gridValueAboutToChange);
    connect(m_grid, &CGrid::cursorMoved, this, &CPatchEditor::cursorMoved);
    connect(m_grid, &CGrid::cursorOff, this, &CPatchEditor::cursorOff);
    followScrollBars();
    // The scroll bar needs watching only when there is a row header, since the spacer exists only
    // then.
    if (m_spacer) {
        m_hScrollBar = m_scroll->horizontalScrollBar();
        m_hScrollBar->installEventFilter(this);
    }
}

// Each scroll bar reports just its own value, so the other coordinate is read from the other bar
// and scroll gets a complete position each time.
void CPatchEditor::followScrollBars()
{
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int x) { scroll(x, m_scroll->verticalScrollBar()->value()); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int y) { scroll(m_scroll->horizontalScrollBar()->value(), y); });
}

void CPatchEditor::setRowHeaderMemAPI(IMemAPI* mem, bool inputSide)
{
    if (m_rowHeader && m_rowHeader->inputSide() == inputSide)
        m_rowHeader->setMemAPI(mem);
}

// Only the column matters to the strip. A column past its end lights the last cell, and a negative
// one lights none.
void CPatchEditor::cursorMoved(int x, int)
{
    if (m_cursorLabel)
        m_cursorLabel->setCursorCell(x);
}

void CPatchEditor::cursorOff()
{
    if (m_cursorLabel)
        m_cursorLabel->cursorOff();
}

// The groups move against the scroll value: at x = 40 the column group stands at -40. Each keeps
// its other coordinate, so a header scrolls along one axis only.
void CPatchEditor::scroll(int x, int y)
{
    if (m_columnGroup)
        m_columnGroup->move(-x, m_columnGroup->y());
    if (m_rowGroup)
        m_rowGroup->move(m_rowGroup->x(), -y);
}

bool CPatchEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer to the scroll bar clears itself when the bar is destroyed, so a stale address is
    // never compared.
    if (watched == m_hScrollBar && m_spacer) {
        // The scroll bar still sees its own show and hide.
        if (event->type() == QEvent::Show)
            m_spacer->show();
        else if (event->type() == QEvent::Hide)
            m_spacer->hide();
    }
    return QObject::eventFilter(watched, event);
}
