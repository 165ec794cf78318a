// The recall safe editor: binding builds the rows, names and notifiers; the global SET ALL and
// CLEAR ALL, the column commands, the row highlight and the keyboard cursor's scrolling.
#include "RecallSafeIEditorExtensions.h"

#include "CNameEditor.h"
#include "CSimpleNotifier.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "NSOnOffList.h"
#include "RecallSafeAddOn.h"
#include "TNameObserver.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

namespace {

constexpr int kChannelLabelTexts = 23;
constexpr int kNameParameters = 2; // the name elements hold two parameters: 8 characters
// Both ends are inclusive: rows 32 to 47 are the 16 input rows left out on the smaller frame. Rows
// 48 to 55 stay.
constexpr int kFirstMissingOn32 = 32;
constexpr int kLastMissingOn32 = 47;
const QColor kInputText(102, 204, 255);
const QColor kOutputText(255, 153, 0);
const QColor kRowBack(51, 51, 51);
const QColor kLitText(255, 255, 255);
const QColor kLitBack(0, 204, 0);

// Two upper-case hex digits form the channel prefix of a named address: row 10 gives "0A", row 55
// gives "37".
QString hex(int channel)
{
    return QStringLiteral("%1").arg(channel, 2, 16, QLatin1Char('0')).toUpper();
}

// A run of output rows on one kind of bus. An address needs the channel within the bus, which is
// the row less firstRow.
struct OutputBus {
    int firstRow;
    const char* element;
    const char* nameElement;
};
const OutputBus kOutputBuses[] = {
    { 0, "kSetupRecallSafeMix", "kNameMixModule" },
    { 16, "kSetupRecallSafeMatrix", "kNameMatrixModule" },
    { 24, "kSetupRecallSafeStereo", "kNameStereoOutModule" },
};

// The limits 24 and 16 repeat the firstRow values of the table, so both must change together. Row
// 25 gives the stereo entry, and 25 - 24 makes it channel 1 there.
const OutputBus& busOf(int row)
{
    return row >= 24 ? kOutputBuses[2] : row >= 16 ? kOutputBuses[1] : kOutputBuses[0];
}

// Changes just these two palette roles. The Window colour shows because createLabel turns on
// autoFillBackground.
void colour(QLabel* label, const QColor& text, const QColor& back)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, back);
    label->setPalette(palette);
}

// The column commands: the SET ALL and CLEAR ALL buttons' names after the section's prefix.
const char* const kInputColumns[] = { "all", "ha", "eq", "dynamics1", "dynamics2", "mixon",
    "mixsend", "matrixon", "matrixsend", "fader", "chon" };
// The position of a name is the grid column that its buttons set, so the order must match
// outputColumnBits(). "withmixsend" is column 7, which shows bit 10. The input names pair with
// inputColumnBits() in the same way.
const char* const kOutputColumns[]
    = { "all", "eq", "dynamics1", "matrixon", "matrixsend", "fader", "chon", "withmixsend" };

} // namespace

const QList<int>& RecallSafeIEditorExtensions::inputColumnBits()
{
    // Indexed by column: column 1, "ha", shows bit 11. The same order stands after the colon in
    // the string that postInitialize gives to setBitOrder, so a change here needs the same change
    // there.
    static const QList<int> bits { 0, 11, 1, 2, 3, 7, 6, 9, 8, 4, 5 };
    return bits;
}

const QList<int>& RecallSafeIEditorExtensions::outputColumnBits()
{
    static const QList<int> bits { 0, 1, 2, 9, 8, 4, 5, 10 };
    return bits;
}

RecallSafeIEditorExtensions::RecallSafeIEditorExtensions(RecallSafeAddOn* addOn)
    : TEditorWindow(addOn)
    , m_recallSafeAddOn(addOn)
{
    setWindowTitle(tr("Recall Safe Editor"));
    // The buttons with "_all" in their names are one-shot commands and must not latch. The "dca_"
    // ones, such as "dca_3_all", are real switches that keep a state, so they are passed over.
    for (COnOffButton* button : findChildren<COnOffButton*>()) {
        if (button->objectName().contains(QLatin1String("_all"))
            && !button->objectName().startsWith(QLatin1String("dca_"))) {
            button->setToggleButton(false);
        }
    }
    // Four fixed switches, then dca_1_all to dca_8_all and rack_1 to rack_8: 20 entries in all,
    // the set that both global commands work on.
    m_globalButtons = { input_patch, input_name, output_patch, output_name };
    for (const char* kind : { "dca_%1_all", "rack_%1" }) {
        for (int n = 1; n <= 8; ++n)
            m_globalButtons << findChild<COnOffButton*>(QString::fromLatin1(kind).arg(n));
    }
    // Kept apart from m_globalButtons because SET ALL must not touch these switches.
    for (int n = 1; n <= 8; ++n)
        m_dcaLevelOnButtons << findChild<COnOffButton*>(QStringLiteral("dca_%1_level_on").arg(n));

    // The rows scroll vertically inside their section.
    const auto scroll = [](QFrame* frame, QFrame* content) {
        auto* view = new QScrollArea(frame);
        view->setObjectName(frame->objectName() + QLatin1String("_scroll"));
        view->setFrameShape(QFrame::NoFrame);
        view->setLineWidth(0);
        view->setGeometry(frame->rect());
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The content keeps its own size instead of being fitted to the view. It can therefore be
        // taller than the frame, which is what gives the view something to scroll.
        view->setWidgetResizable(false);
        // setWidget makes the view the owner of the content frame, which until then belonged to
        // the section's frame.
        view->setWidget(content);
        return view;
    };
    m_inputScroll = scroll(input_frame, input_frame_2);
    m_outputScroll = scroll(output_frame, output_frame_2);
    // eventFilter needs the grids' Enter and Leave events, for the focus and for putting out the
    // row highlight.
    input_safe_cGrid->installEventFilter(this);
    output_safe_cGrid->installEventFilter(this);

    connect(other_set_all, &QPushButton::clicked, this,
        &RecallSafeIEditorExtensions::other_set_all_clicked);
    connect(other_clr_all, &QPushButton::clicked, this,
        &RecallSafeIEditorExtensions::other_clr_all_clicked);
    connect(input_set_all_ch_safe_onoff, &QPushButton::clicked, this,
        [this] { set_all_onoff(m_inputSafeButtons, true, true); });
    connect(input_clr_all_ch_safe_onoff, &QPushButton::clicked, this,
        [this] { set_all_onoff(m_inputSafeButtons, false, true); });
    connect(output_set_all_ch_safe_onoff, &QPushButton::clicked, this,
        [this] { set_all_onoff(m_outputSafeButtons, true, true); });
    connect(output_clr_all_ch_safe_onoff, &QPushButton::clicked, this,
        [this] { set_all_onoff(m_outputSafeButtons, false, true); });
    connectColumns();
    connect(input_safe_cGrid, &CGrid::cursorMoved, this,
        &RecallSafeIEditorExtensions::inputCursorMoved);
    connect(output_safe_cGrid, &CGrid::cursorMoved, this,
        &RecallSafeIEditorExtensions::outputCursorMoved);
    connect(input_safe_cGrid, &CGrid::kbCursorMoved, this,
        &RecallSafeIEditorExtensions::inputGridKbCursorMoved);
    connect(output_safe_cGrid, &CGrid::kbCursorMoved, this,
        &RecallSafeIEditorExtensions::outputGridKbCursorMoved);
}

RecallSafeIEditorExtensions::~RecallSafeIEditorExtensions() = default;

void RecallSafeIEditorExtensions::connectColumns()
{
    // Finds the buttons by name: section "input", on and name "eq" give "input_set_all_eq", off
    // gives "input_clr_all_eq". A name without a button is skipped. The grid is the connection's
    // context object, so the connection ends with the grid.
    const auto wire = [this](CGrid* grid, const char* section, const char* name, int column) {
        for (const bool on : { true, false }) {
            const QString button = QStringLiteral("%1_%2_all_%3")
                                       .arg(QLatin1String(section),
                                           QLatin1String(on ? "set" : "clr"), QLatin1String(name));
            if (auto* b = findChild<COnOffButton*>(button))
                connect(b, &QPushButton::clicked, grid,
                    [grid, column, on] { grid->setAllChannelsForField(column, on); });
        }
    };
    for (int c = 0; c < int(std::size(kInputColumns)); ++c)
        wire(input_safe_cGrid, "input", kInputColumns[c], c);
    for (int c = 0; c < int(std::size(kOutputColumns)); ++c)
        wire(output_safe_cGrid, "output", kOutputColumns[c], c);
}

// Binds the window to a model. A null model is accepted too: the rows are built, but without input
// label texts or notifiers. MAPI_connectWidgets comes last, when the row widgets and their named
// addresses exist.
LONG RecallSafeIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    // m_built is needed because m_model starts as null: without it, a first call with a null model
    // would look like a repeat and build no rows.
    if (m_built && memApi == m_model)
        return 0;
    tearDown();
    m_model = memApi;
    postInitialize(-1);
    if (m_model)
        m_model->MAPI_connectWidgets(this, 0);
    return 0;
}

// Undoes what postInitialize built; the form's own grids and buttons stay. It also runs before the
// first build, when the lists are still empty.
void RecallSafeIEditorExtensions::tearDown()
{
    // The notifiers go first, so that none is left to call a slot while the rows disappear. A
    // QPointer turns null when its object has been deleted elsewhere, and deleting null does
    // nothing.
    for (const QPointer<CSimpleNotifier>& n : m_notifiers)
        delete n.data();
    m_notifiers.clear();
    for (const QPointer<QObject>& o : m_rowObjects)
        delete o.data();
    m_rowObjects.clear();
    // These lists hold plain pointers to the widgets just deleted, so they must be emptied before
    // anything reads them again.
    m_inputRowLabels.clear();
    m_outputRowLabels.clear();
    m_inputSafeButtons.clear();
    m_outputSafeButtons.clear();
    m_inputCursorRow = -1;
    m_outputCursorRow = -1;
    m_built = false;
}

bool RecallSafeIEditorExtensions::is48ChannelFrame() const
{
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide.
    return ::is48ChannelFrame(m_model);
}

// Builds everything that depends on the model: grid addresses, rows, labels, notifiers. It appends
// to the lists without emptying them, so tearDown must have run before. The argument is not used.
void RecallSafeIEditorExtensions::postInitialize(int)
{
    input_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeIn/kRecallSafeMode"));
    input_safe_cGrid->setOrientation(0);
    // The part after the colon lists the bits in column order and must equal inputColumnBits();
    // the output grid's string must likewise equal outputColumnBits().
    input_safe_cGrid->setBitOrder(QStringLiteral("0,55:0,11,1,2,3,7,6,9,8,4,5"));
    output_safe_cGrid->setNamedAddress(
        QStringLiteral("FEkSetupRecallSafeMix/kRecallSafeMode;08FEkSetupRecallSafeMatrix/"
                       "kRecallSafeMode;03FEkSetupRecallSafeStereo/kRecallSafeMode"));
    output_safe_cGrid->setOrientation(0);
    output_safe_cGrid->setBitOrder(QStringLiteral("0,35:0,1,2,9,8,4,5,10"));

    const bool all = is48ChannelFrame();
    for (int i = 0; i < kInputRows; ++i) {
        // A skipped row gets no safe button and no name editor, but its place stays empty: the
        // rows from 48 on keep their number, position and address.
        if (!all && i >= kFirstMissingOn32 && i <= kLastMissingOn32)
            continue;
        createRow(input_labels_frame, i, hex(i) + QLatin1String("kSetupRecallSafeIn/kRecallSafeOn"),
            hex(i) + QLatin1String("kNameInputChannel/kNameShort1"), m_inputSafeButtons);
    }
    for (int r = 0; r < kOutputRows; ++r) {
        const OutputBus& bus = busOf(r);
        // The address counts within the bus: row 16 is matrix channel 0, with prefix "00", and row
        // 26 is stereo channel 2, with prefix "02".
        const int channel = r - bus.firstRow;
        createRow(output_labels_frame, r,
            hex(channel) + QLatin1String(bus.element) + QLatin1String("/kRecallSafeOn"),
            hex(channel) + QLatin1String(bus.nameElement) + QLatin1String("/kNameShort1"),
            m_outputSafeButtons);
        m_outputRowLabels << createLabel(output_labels_frame,
            QStringLiteral("output_ch_%1").arg(r + 1), r, outputRowText(r), false);
    }
    for (COnOffButton* b : m_inputSafeButtons + m_outputSafeButtons)
        b->setCombinedImage(QStringLiteral("zt4r_recl_btn_on.png"));
    // The rectangle covers columns 0 to 10 and rows 32 to 47, the same rows for which the loop
    // above made no widgets.
    input_safe_cGrid->setDisabledRects(all ? QString() : QStringLiteral("(0, 32, 11, 16)"));

    if (m_model) {
        IMemAPI& api = *m_model;
        // The label list is still empty here, so a call of the slot before the labels exist would
        // change nothing.
        m_notifiers << CSimpleNotifier::Create(
            api, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(slotPairModeChange()));
    }
    // The labels' texts follow the console's pair mode (empty without a model).
    for (int i = 0; i < kInputRows; ++i)
        m_inputRowLabels << createLabel(
            input_labels_frame, QStringLiteral("input_ch_%1").arg(i + 1), i, inputRowText(i), true);
    if (m_model) {
        IMemAPI& api = *m_model;
        // One notifier for each of the 56 rows, including the rows without widgets on the smaller
        // frame.
        for (int i = 0; i < kInputRows; ++i)
            m_notifiers << CSimpleNotifier::Create(api, this,
                hex(i) + QLatin1String("kSetupRecallSafeIn/kRecallSafeMode"), 0,
                SLOT(updateInputGrid(int)));
        for (int r = 0; r < kOutputRows; ++r) {
            const OutputBus& bus = busOf(r);
            m_notifiers << CSimpleNotifier::Create(api, this,
                hex(r - bus.firstRow) + QLatin1String(bus.element)
                    + QLatin1String("/kRecallSafeMode"),
                0, SLOT(updateOutputGrid(int)));
        }
    }
    input_safe_cGrid->setAutoUpdates(true);
    output_safe_cGrid->setAutoUpdates(true);
    m_built = true;
}

// Makes the safe button and the name editor of one row. The input and output sections use the same
// object names, such as "chsafe_onoff_1", so a search by name must start from the section's frame.
// Both widgets go into m_rowObjects, through which tearDown deletes them.
void RecallSafeIEditorExtensions::createRow(QFrame* frame, int row, const QString& safeAddress,
    const QString& nameAddress, QList<COnOffButton*>& safeButtons)
{
    auto* safe = new COnOffButton(frame);
    safe->setObjectName(QStringLiteral("chsafe_onoff_%1").arg(row + 1));
    safe->setGeometry(132, rowTop(row), 20, 13);
    safe->setFixedSize(20, 13);
    safe->setSubImages(3);
    safe->setFocusPolicy(Qt::NoFocus);
    safe->setNamedAddress(safeAddress);
    // A child added to a parent that is already visible stays hidden until it is shown. This
    // matters when another model is set while the window is open.
    safe->show();
    safeButtons << safe;
    m_rowObjects << safe;

    auto* name = new CNameEditor(frame);
    name->setObjectName(QStringLiteral("name_edit_%1").arg(row + 1));
    // The filter watches for a drop on the editor, to give it the focus.
    name->installEventFilter(this);
    name->setFont(sectionFont());
    name->setGeometry(57, rowTop(row), 64, 13);
    QPalette palette = name->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, Qt::black);
    name->setPalette(palette);
    // Eight characters are what the kNameParameters name elements hold, so the two must change
    // together.
    name->setMaxLength(8);
    name->setFrame(false);
    name->setFocusPolicy(Qt::ClickFocus);
    name->acceptOnFocusOut = true;
    name->setAcceptDrops(true);
    TNameObserver::CreateAndConnect(name, nameAddress, true, kNameParameters, false);
    name->show();
    m_rowObjects << name;
}

// Makes a label in its unlit colours and records it for tearDown. The caller must append the
// result to the label list in row order, because highlight uses the row as the index.
QLabel* RecallSafeIEditorExtensions::createLabel(
    QFrame* frame, const QString& name, int row, const QString& text, bool input)
{
    auto* label = new QLabel(text, frame);
    label->setObjectName(name);
    label->setFont(sectionFont());
    label->setGeometry(0, rowTop(row), 56, 13);
    label->setIndent(2);
    // Without this a label does not paint its Window colour, and neither the row's back colour nor
    // the highlight would show.
    label->setAutoFillBackground(true);
    colour(label, input ? kInputText : kOutputText, kRowBack);
    label->show();
    m_rowObjects << label;
    return label;
}

// The font of the rows' labels and names.
QFont RecallSafeIEditorExtensions::sectionFont() const
{
    // Starts from the window's font, so size and weight follow the window and just the family
    // differs.
    QFont section = font();
    section.setFamily(QStringLiteral("Tarvik Dot Font 3"));
    return section;
}

QList<CNameEditor*> RecallSafeIEditorExtensions::nameEditors() const
{
    return findChildren<CNameEditor*>();
}

// Row 0 gives "MIX 1", padded to the width of "MIX16"; row 16 gives "MATRIX1" and row 25 "ST R". A
// row outside 0 to 26 gives an empty string.
QString RecallSafeIEditorExtensions::outputRowText(int row)
{
    if (row >= 0 && row < 16)
        return QString::asprintf("MIX%2d", row + 1);
    if (row >= 16 && row < 24)
        return QStringLiteral("MATRIX%1").arg(row - 15);
    static const char* const stereo[] = { "ST L", "ST R", "MONO(C)" };
    return row >= 24 && row < 27 ? QString::fromLatin1(stereo[row - 24]) : QString();
}

// Reads the pair mode anew on every call, so slotPairModeChange just has to ask again for each
// label.
QString RecallSafeIEditorExtensions::inputRowText(int row) const
{
    QString text;
    if (m_model)
        m_model->MAPI_valueToText(0, kChannelLabelTexts, &text, nullptr, row, pairModeFlag(), 0, 0);
    return text;
}

// Resolves the named address first, then reads the value of its first entry. Without a model, or
// when the address resolves to nothing, the mode counts as off.
bool RecallSafeIEditorExtensions::pairModeFlag() const
{
    if (!m_model)
        return false;
    IMemAPI::TAddressList list;
    m_model->MAPI_resolveNamedAddress(&list, QStringLiteral("00kSetupPairMode/kPairMode"));
    bool on = false;
    if (list.count > 0 && list.entries)
        on = m_model->MAPI_getValue(
                 list.entries[0].element, list.entries[0].parameter, 0, 0, nullptr)
            == 1;
    // The caller owns the entries array. This line is reached whether or not a value was read, so
    // the array is released in both cases.
    delete[] list.entries;
    return on;
}

void RecallSafeIEditorExtensions::set_all_onoff(
    const QList<COnOffButton*>& buttons, bool on, bool createUndo)
{
    NSOnOffList::setAll(m_model, buttons, on, createUndo);
}

// Leaves the DCA LEVEL/ON switches as they are, so SET ALL and CLEAR ALL are not exact opposites.
void RecallSafeIEditorExtensions::other_set_all_clicked()
{
    set_all_onoff(m_globalButtons, true, true);
}

// The DCA LEVEL/ON switches go off too, outside the undo step.
void RecallSafeIEditorExtensions::other_clr_all_clicked()
{
    set_all_onoff(m_globalButtons, false, true);
    set_all_onoff(m_dcaLevelOnButtons, false, false);
}

// Moves the highlight and keeps cursor in step with it. With cursor 3 and row 5, label 3 gets its
// section's colours back, label 5 is lit and cursor becomes 5. Row -1, or a row beyond the labels,
// puts the highlight out and leaves cursor at -1.
void RecallSafeIEditorExtensions::highlight(
    QList<QLabel*>& labels, int& cursor, int row, bool input)
{
    if (row == cursor)
        return;
    // The old row must be restored before cursor is overwritten, or its label would stay lit.
    if (cursor >= 0 && cursor < labels.size())
        colour(labels[cursor], input ? kInputText : kOutputText, kRowBack);
    if (row >= 0 && row < labels.size()) {
        colour(labels[row], kLitText, kLitBack);
        cursor = row;
    } else {
        cursor = -1;
    }
}

void RecallSafeIEditorExtensions::inputCursorMoved(int row, int)
{
    highlight(m_inputRowLabels, m_inputCursorRow, row, true);
}

void RecallSafeIEditorExtensions::outputCursorMoved(int row, int)
{
    highlight(m_outputRowLabels, m_outputCursorRow, row, false);
}

void RecallSafeIEditorExtensions::ensureCellVisible(CGrid* grid, QScrollArea* view, int a, int b)
{
    QRect cell;
    // Gives the rectangle in the grid's own coordinates. Adding grid->pos() turns it into those of
    // the grid's parent, which must therefore be the scrolled frame itself.
    grid->index2PixelRect(QPoint(a, b), cell);
    // The cell in the scrolled content, with a margin of one cell around it.
    const QRect inContent = cell.translated(grid->pos());
    // The margins count from the cell's centre: with a height of 14 the view scrolls until 14
    // pixels above and below the centre are visible, where room allows.
    view->ensureVisible(
        inContent.center().x(), inContent.center().y(), inContent.width(), inContent.height());
}

void RecallSafeIEditorExtensions::inputGridKbCursorMoved(int a, int b)
{
    ensureCellVisible(input_safe_cGrid, m_inputScroll, a, b);
}

void RecallSafeIEditorExtensions::outputGridKbCursorMoved(int a, int b)
{
    ensureCellVisible(output_safe_cGrid, m_outputScroll, a, b);
}

// The notifier's argument is ignored: a change in one row refreshes the whole grid.
void RecallSafeIEditorExtensions::updateInputGrid(int)
{
    input_safe_cGrid->clearBG();
    input_safe_cGrid->update();
}

void RecallSafeIEditorExtensions::updateOutputGrid(int)
{
    output_safe_cGrid->clearBG();
    output_safe_cGrid->update();
}

void RecallSafeIEditorExtensions::slotPairModeChange()
{
    // Goes by the labels that exist, so it is harmless before the rows are built and after
    // tearDown.
    for (int row = 0; row < m_inputRowLabels.size(); ++row)
        m_inputRowLabels[row]->setText(inputRowText(row));
}

// This window's form is the active editor window or a page of it.
bool RecallSafeIEditorExtensions::isActiveEditor() const
{
    IClientServices* services = m_recallSafeAddOn ? m_recallSafeAddOn->services() : nullptr;
    QWidget* active = nullptr;
    // Without services, on a non-zero result or without an active window, the answer is no.
    if (!services || services->UI_activeEditor(&active) != 0 || !active)
        return false;
    if (active == this)
        return true;
    // The search by type stops at the first recall safe editor inside the active window, and that
    // one has to be this object.
    return active->findChild<RecallSafeIEditorExtensions*>() == this;
}

// Returns false on every path: the filter just adds to what the widgets do, and they still receive
// the event.
bool RecallSafeIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    const bool grid = watched == input_safe_cGrid || watched == output_safe_cGrid;
    if (grid && event->type() == QEvent::Enter) {
        // The grid takes the focus under the mouse so that its keyboard cursor works. This needs a
        // widget of this application that already has the focus, and this editor to be active;
        // merely passing over the grid must not pull the focus from elsewhere.
        if (QApplication::focusWidget() && isActiveEditor())
            static_cast<QWidget*>(watched)->setFocus();
    } else if (grid && event->type() == QEvent::Leave) {
        // Row -1 matches no label, so highlight restores the lit one and resets the cursor row.
        if (watched == input_safe_cGrid)
            highlight(m_inputRowLabels, m_inputCursorRow, -1, true);
        else
            highlight(m_outputRowLabels, m_outputCursorRow, -1, false);
    } else if (event->type() == QEvent::Drop && qobject_cast<CNameEditor*>(watched)) {
        // The filter runs before the editor handles the drop, so the editor has the focus by the
        // time the name arrives.
        static_cast<QWidget*>(watched)->setFocus();
    }
    return false;
}
