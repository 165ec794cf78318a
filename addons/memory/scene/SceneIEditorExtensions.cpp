// The scene window: its tabs, the embedding of the other plug-ins' windows, the unsaved-scene
// warning and the FADE TIME page's SET ALL and CLEAR ALL.
#include "SceneIEditorExtensions.h"

#include "CTabDialog.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "NSOnOffList.h"
#include "Qt3Shims.h"
#include "SceneAddOn.h"
#include "UserDialogs.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QPainter>

// Runs a three-page window in which two pages host editors opened from other plug-ins and the
// third has its own fade controls. Page requests, whether from postInitialize or loadPrivateData,
// go out as the window's tabChanged signal to SceneTab, whose own tabChanged raises the page in
// widgetStack and calls slotTabChanged. That slot embeds a page's editor on a visit that finds
// none there, so opening the window does not open both. The button groups built in the constructor
// give the SET ALL and CLEAR ALL slots their lists of buttons.
const QUuid SceneIEditorExtensions::kSceneLibraryId { "{8FF5A98A-6E8D-4BBD-B919-CEF6DB362535}" };
const QUuid SceneIEditorExtensions::kRecallSafeId { "{6DB05177-93B1-4D19-B4B0-8D8B1260AC5E}" };

namespace {
// Channel numbers as they appear in the button names, counted from 1; both ends are included in
// postInitialize's loop.
constexpr int kFirstHiddenOn32 = 33;
constexpr int kLastInput = 48;

// A background picture narrower or lower than its frame, widened to size with the ground of its
// top right corner: the frame shows the picture once instead of its start again beyond its edge.
QPixmap widenedTo(const QPixmap& picture, const QSize& size)
{
    if (picture.isNull())
        return picture;
    const QSize logical = picture.deviceIndependentSize().toSize();
    if (logical.width() >= size.width() && logical.height() >= size.height())
        return picture;
    // The canvas is sized in device pixels. A 600 by 400 pixel picture at ratio 2 measures 300 by
    // 200; for a frame of 400 by 200 the canvas becomes 800 by 400 pixels.
    QPixmap out(size.expandedTo(logical) * picture.devicePixelRatio());
    out.setDevicePixelRatio(picture.devicePixelRatio());
    // Filled before the picture is drawn, so only the added area keeps this colour. pixelColor
    // counts device pixels, hence picture.width() and not the logical width.
    out.fill(picture.toImage().pixelColor(picture.width() - 1, 0));
    QPainter(&out).drawPixmap(0, 0, picture);
    return out;
}
} // namespace

SceneIEditorExtensions::SceneIEditorExtensions(SceneAddOn* addOn, int initialPage)
    : TEditorWindow(addOn)
    , m_sceneAddOn(addOn)
    , m_initialPage(initialPage)
{
    widgetStack->addWidget(page_SceneMemory, 0);
    widgetStack->addWidget(page_RecallSafe, 1);
    widgetStack->addWidget(page_FadeTime, 2);
    // The order within each list is the order in which buttonsOf returns the buttons.
    m_inputGroups = { groupOf(input_BGroup), groupOf(stin_BGroup), groupOf(dca_BGroup) };
    m_outputGroups = { groupOf(mix_BGroup), groupOf(matrix_BGroup), groupOf(stereo_BGroup) };
    for (COnOffButton* command : { setAll_Input, clearAll_Input, setAll_Output, clearAll_Output }) {
        command->setToggleButton(false);
        command->setOnStateTrigger(0);
    }
    languageChange();
    NS_Qt3::setPaletteBackgroundPixmap(frame48,
        widenedTo(frame48->palette().brush(QPalette::Window).texture(), frame48->maximumSize()));
    resize(QSize(912, 644).expandedTo(minimumSizeHint()));
    // The pages take their places now, before the window is first shown.
    SceneLayout->activate();
    // The stack has its size only once SceneLayout has been activated, so the page copies it after
    // that and then lays out its own children.
    page_FadeTime->resize(widgetStack->size());
    page_FadeTimeLayout->activate();

    // Connected before slotTabChanged, and Qt calls slots in connection order, so the page is
    // already raised when an editor is embedded in it.
    connect(SceneTab, &CQKTabWidget::tabChanged, widgetStack,
        qOverload<int>(&QWidgetStack::raiseWidget));
    connect(this, &SceneIEditorExtensions::tabChanged, SceneTab, &CQKTabWidget::changeTab);
    connect(SceneTab, &CQKTabWidget::tabChanged, this, &SceneIEditorExtensions::slotTabChanged);
    connect(setAll_Input, &QPushButton::clicked, this, &SceneIEditorExtensions::setAllInput);
    connect(clearAll_Input, &QPushButton::clicked, this, &SceneIEditorExtensions::clearAllInput);
    connect(setAll_Output, &QPushButton::clicked, this, &SceneIEditorExtensions::setAllOutput);
    connect(clearAll_Output, &QPushButton::clicked, this, &SceneIEditorExtensions::clearAllOutput);
    tsFadeTime->installEventFilter(this);
}

SceneIEditorExtensions::~SceneIEditorExtensions() = default;

void SceneIEditorExtensions::languageChange()
{
    setWindowTitle(tr("Scene"));
    SceneTab->setTitleString(QStringLiteral("SCENE MEMORY;RECALL SAFE;FADE TIME"));
}

// A frame of the form holds one group's buttons; the group numbers them in the form's order.
QButtonGroup* SceneIEditorExtensions::groupOf(QFrame* frame)
{
    // The frame owns the group. It is not exclusive, because several channels may be on at the
    // same time.
    auto* group = new QButtonGroup(frame);
    group->setExclusive(false);
    int id = 0;
    for (COnOffButton* button : frame->findChildren<COnOffButton*>(Qt::FindDirectChildrenOnly))
        group->addButton(button, id++);
    return group;
}

QList<COnOffButton*> SceneIEditorExtensions::buttonsOf(const QList<QButtonGroup*>& groups) const
{
    QList<COnOffButton*> out;
    for (QButtonGroup* group : groups) {
        // Counting from 0 to the group's size relies on groupOf handing out ids without gaps; an
        // id with no button would be skipped, and one beyond the count would be missed.
        const int count = int(group->buttons().size());
        for (int id = 0; id < count; ++id) {
            if (auto* button = qobject_cast<COnOffButton*>(group->button(id)))
                out.append(button);
        }
    }
    return out;
}

QList<COnOffButton*> SceneIEditorExtensions::inputSideButtons() const
{
    return buttonsOf(m_inputGroups);
}

QList<COnOffButton*> SceneIEditorExtensions::outputSideButtons() const
{
    return buttonsOf(m_outputGroups);
}

void SceneIEditorExtensions::switchSide(const QList<COnOffButton*>& buttons, bool on)
{
    NSOnOffList::setAll(memAPI(), buttons, on, true);
}

void SceneIEditorExtensions::postInitialize()
{
    // Sent from here and not from the constructor, since showing page 0 or 1 opens another
    // plug-in's editor through the add-on's services.
    emit tabChanged(m_initialPage);
    const bool all = is48ChannelFrame();
    // On a 32-channel frame this hides input_Fade33 to input_Fade48; a name that is not found is
    // passed over.
    for (int n = kFirstHiddenOn32; n <= kLastInput; ++n) {
        if (auto* button
            = input_BGroup->findChild<COnOffButton*>(QStringLiteral("input_Fade%1").arg(n)))
            button->setVisible(all);
    }
}

bool SceneIEditorExtensions::is48ChannelFrame()
{
    return ::is48ChannelFrame(memAPI());
}

void SceneIEditorExtensions::slotTabChanged(int page)
{
    // A repeated signal for the page already shown does nothing. The first signal gets through
    // because m_currentPage starts at -1.
    if (page == m_currentPage)
        return;
    if (page == 0)
        goSetupPageLib(kSceneLibraryId, 1, page_SceneMemory, m_sceneMemoryWindow);
    else if (page == 1)
        goSetupPageLib(kRecallSafeId, 1, page_RecallSafe, m_recallSafeWindow);
    // Set even when the editor could not be opened. A new attempt then needs a visit to another
    // page first, as the test above stops a repeat of the same one.
    m_currentPage = page;
}

void SceneIEditorExtensions::goSetupPageLib(
    const QUuid& id, int kind, QWidget* page, QPointer<QWidget>& window)
{
    // A live window means the page already has its editor. The QPointer turns null when that
    // editor is destroyed, which lets the next visit open another.
    if (window || kind == -1 || !page)
        return;
    QWidget* opened = nullptr;
    if (openEditor(id, kind, &opened) != 0 || !opened)
        return;
    // Stored only after a successful open, so a failure leaves the pointer null and the page free
    // to try again.
    window = opened;
    NSTabCommon::embedEditor(m_sceneAddOn->services(), opened, page);
}

LONG SceneIEditorExtensions::openEditor(const QUuid& id, int kind, QWidget** out)
{
    if (!m_sceneAddOn || !m_sceneAddOn->services())
        return E_FAIL;
    return m_sceneAddOn->services()->UI_openEditor(id, kind, out, nullptr, false);
}

bool SceneIEditorExtensions::okToClose()
{
    IMemAPI* model = memAPI();
    auto* xtnd = model ? dynamic_cast<IMemAPIxtnd*>(model->MAPI_xtnd(nullptr)) : nullptr;
    if (!xtnd)
        return true;
    // The warning appears only if the model offers IMemAPIxtnd, this call returns non-zero and the
    // library reports a modification; in the other cases the close goes on silently.
    if (model->MAPI_ignoreIntermediateChanges() == 0)
        return true;
    if (!xtnd->MAPI_libraryModified(0, nullptr))
        return true;
    NS_Utilities::showWarning(this, QStringLiteral("ZT4R"), tr("Scene is not saved yet !"));
    return true;
}

void SceneIEditorExtensions::closeEvent(QCloseEvent* event)
{
    if (okToClose())
        event->accept();
    else
        event->ignore();
}

// The fade time slider takes keys, the wheel and double clicks, but no press.
bool SceneIEditorExtensions::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here. Qt delivers a double click as MouseButtonDblClick, a
    // separate type, so it still reaches the slider.
    if (watched == tsFadeTime && event->type() == QEvent::MouseButtonPress)
        return true;
    return TEditorWindow::eventFilter(watched, event);
}

LONG SceneIEditorExtensions::savePrivateData(QVariant& data)
{
    // This is -1 if no page has been shown yet.
    data = m_currentPage;
    return 0;
}

LONG SceneIEditorExtensions::loadPrivateData(const QVariant& data)
{
    bool ok = false;
    const uint page = data.toUInt(&ok);
    // The upper bound keeps the cast to int from giving a negative page, as a saved -1 read back
    // as unsigned would. Data that is no number leaves the page as it is.
    if (ok && page <= uint(std::numeric_limits<int>::max()))
        emit tabChanged(int(page));
    return 0;
}
