// The cells of the library rows and the plug-in's picture cache.
#include "LibraryCells.h"

#include "CListWidge.h"
#include "ImageRegistry.h"
#include "LibraryRows.h"
#include "UserDialogs.h"

#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QMutex>
#include <QMutexLocker>
#include <QShortcut>

namespace {

// Console parameters the fit pictures read.
constexpr short kBackupKeySelect = 305;
constexpr short kKeySelectSelCh = 16;
// fits() applies a different rule to selected channels from this number up.
constexpr int kFirstOutputChannel = 56;

} // namespace

// --- base ------------------------------------------------------------------------------------

CBaseListItemElem::CBaseListItemElem(int column, CBaseListItem* row, const QString& attribute)
    : m_column(column)
    , m_attribute(attribute)
    , m_row(row)
{
}

CBaseListItemElem::~CBaseListItemElem() = default;

// Returns false and leaves out untouched when the cell has no attribute or the row has no value
// for it, so callers must test the result before using out.
bool CBaseListItemElem::getText(QString& out) const
{
    if (m_attribute.isEmpty())
        return false;
    const QVariant v = m_row->attribute(m_attribute.toLatin1().constData());
    if (v.isNull())
        return false;
    out = v.toString();
    return true;
}

// A value that is no number still returns true, with out set to 0; only a null value returns
// false.
bool CBaseListItemElem::getNumber(int& out) const
{
    const QVariant v = m_row->attribute(m_attribute.toLatin1().constData());
    if (v.isNull())
        return false;
    out = v.toInt();
    return true;
}

bool CBaseListItemElem::setText(const QString& text)
{
    return m_row->setAttribute(m_attribute.toLatin1().constData(), text);
}

bool CBaseListItemElem::setNumber(const int& value)
{
    return m_row->setAttribute(m_attribute.toLatin1().constData(), value);
}

QString CBaseListItemElem::text(int) const
{
    QString out;
    return getText(out) ? out : QString();
}

QPixmap CBaseListItemElem::pixmap(bool)
{
    return {};
}

bool CBaseListItemElem::click(CListWidge*, const QRect&, IMemAPI*, const QPoint&)
{
    return false;
}

bool CBaseListItemElem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    return true;
}

// The silent test, for clicks that simply do nothing on a locked row; refusedWithMessage is the
// form that tells the user.
bool CBaseListItemElem::refused() const
{
    return m_row->attribute("lib_read_only").toBool() || m_row->attribute("lib_protect").toBool();
}

// Read-only is tested first, so a row that is both read-only and protected shows one message, not
// two.
bool CBaseListItemElem::refusedWithMessage(CListWidge* list) const
{
    if (m_row->attribute("lib_read_only").toBool()) {
        NS_Utilities::showCritical(list, QStringLiteral("Error"), QStringLiteral("Read only"));
        return true;
    }
    if (m_row->attribute("lib_protect").toBool()) {
        NS_Utilities::showCritical(list, QStringLiteral("Error"), QStringLiteral("Protected"));
        return true;
    }
    return false;
}

// --- number ----------------------------------------------------------------------------------

CItemElemId::CItemElemId(
    int column, CBaseListItem* row, int number, const QString& attribute, const QString& format)
    : CBaseListItemElem(column, row, attribute)
    , m_format(format)
{
    setValue(number);
}

// The format goes straight to asprintf and must take exactly one int: "%03d" turns 7 into "007".
// The text is kept, so getText does not format it again.
void CItemElemId::setValue(int number)
{
    setRowNumber(number);
    m_text = QString::asprintf(m_format.toLatin1().constData(), number);
}

bool CItemElemId::getText(QString& out) const
{
    out = m_text;
    return true;
}

// --- text ------------------------------------------------------------------------------------

CItemElemSring::CItemElemSring(int column, CBaseListItem* row, const QString& attribute,
    int maxLength, const QString& replacement, const QString& match, const QString&)
    : CBaseListItemElem(column, row, attribute)
    , m_replacement(replacement)
    , m_match(match)
    , m_maxLength(maxLength)
{
}

// The result and the text are separate here: a disabled cell gives an empty text and true, while a
// row without a library object gives the replacement text and false. text() ignores the result, so
// the replacement is shown in that case too.
bool CItemElemSring::getText(QString& out) const
{
    if (!isEnabled() || attribute().isEmpty()) {
        out = QString();
        return true;
    }
    if (!row()->libraryObject()) {
        out = m_replacement;
        return false;
    }
    const QVariant v = row()->attribute(attribute().toLatin1().constData());
    if (v.isNull())
        return false;
    // The == of QString takes a null and an empty string as equal, hence the extra isNull test.
    // With a null m_match, a null text shows the replacement but an empty one stays empty.
    const QString text = v.toString();
    // Texts match only when both are null or both hold the same characters.
    const bool matches = text.isNull() == m_match.isNull() && text == m_match;
    out = matches ? m_replacement : text;
    return true;
}

QString CItemElemSring::text(int) const
{
    QString out;
    getText(out);
    return out;
}

// Opens the edit box over the cell and returns false even when it did, so the result does not tell
// whether editing began.
bool CItemElemSring::edit(CListWidge* list, const QRect&, IMemAPI*, const QPoint&)
{
    if (!list || refusedWithMessage(list))
        return false;
    list->doEditBox(row(), column());
    // The box is asked for again after doEditBox and may be null; then there is nothing to set up.
    if (QLineEdit* box = list->editBox()) {
        if (m_maxLength > 0)
            box->setMaxLength(m_maxLength);
        // Esc leaves the text as it was.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), box);
        // The shortcut acts only while the box itself has the focus, so Esc elsewhere in the
        // window keeps its meaning.
        escape->setContext(Qt::WidgetShortcut);
        QObject::connect(escape, &QShortcut::activated, box, [box, list] {
            box->hide();
            // The box owns the shortcut whose signal is running, so it must not be deleted until
            // control is back in the event loop.
            box->deleteLater();
            list->setFocus();
        });
    }
    return false;
}

// --- dates -----------------------------------------------------------------------------------

CItemElemDate::CItemElemDate(int column, CBaseListItem* row, const QString& attribute)
    : CItemElemSring(column, row, attribute, 0, QString(), QString())
{
}

// Reads the row directly, so the replacement and match texts of the base class play no part in
// dates.
bool CItemElemDate::getText(QString& out) const
{
    const QVariant v = row()->attribute(attribute().toLatin1().constData());
    if (v.isNull())
        return false;
    const QDateTime when = v.toDateTime();
    // The all-zero time stamp of an entry never stored reads as no date.
    if (!when.isValid() || when.toMSecsSinceEpoch() == 0) {
        out = QString();
        return false;
    }
    out = when.toString(QLatin1String(kFormat));
    return true;
}

bool CItemElemDate::setText(const QString& text)
{
    return row()->setAttribute(
        attribute().toLatin1().constData(), QDateTime::fromString(text, Qt::TextDate));
}

// --- pictures --------------------------------------------------------------------------------

CItemElemPix::CItemElemPix(
    int column, CBaseListItem* row, const QString& attributes, bool clickable)
    : CBaseListItemElem(column, row, attributes)
    , m_clickable(clickable)
{
}

// The attribute holds a list of names separated by semicolons, and the state is the index of the
// last one that is true. With "None;a;b", a alone gives 1, a and b together give 2, and neither
// gives 0.
void CItemElemPix::readState()
{
    const QStringList names = attribute().split(';');
    m_state = 0;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i] != QLatin1String("None")
            && row()->attribute(names[i].toLatin1().constData()).toBool())
            m_state = i;
    }
}

// Sets or clears the attribute belonging to the current m_state, so m_state must be right before
// the call. State 0 and the name "None" have no attribute, and nothing is written for them.
void CItemElemPix::writeState(bool on)
{
    const QStringList names = attribute().split(';');
    if (m_state != 0 && m_state < names.size() && names[m_state] != QLatin1String("None"))
        row()->setAttribute(names[m_state].toLatin1().constData(), on ? 1 : 0);
}

// The state is read from the row again on every call, so a repaint is enough to show a changed
// attribute.
QPixmap CItemElemPix::pixmap(bool variant)
{
    readState();
    m_variant = variant;
    m_picture = QPixmap();
    // A state past the picture list (entry 0 of the GEQ console list) shows nothing.
    if (m_state >= 0 && m_state < m_pictures.size())
        loadPicture(m_picture, m_pictures[m_state], variant);
    return m_picture;
}

bool CItemElemPix::click(CListWidge*, const QRect&, IMemAPI*, const QPoint&)
{
    if (!m_clickable || refused())
        return false;
    // The old state's attribute is cleared before m_state moves on, and the new one is set after
    // it. With three pictures, state 2 goes to 0: the third attribute is cleared and none is set.
    writeState(false);
    m_state = m_pictures.isEmpty() ? 0 : (m_state + 1) % int(m_pictures.size());
    writeState(true);
    return true;
}

bool CItemElemPix::edit(CListWidge* list, const QRect& cell, IMemAPI* api, const QPoint& pos)
{
    return click(list, cell, api, pos);
}

bool CItemElemPix::loadPicture(QPixmap& out, const QString& name, bool variant)
{
    out = NSLibraryPictures::picture(name, variant);
    return !out.isNull();
}

CItemElemPixIndicator::CItemElemPixIndicator(int column, CBaseListItem* row)
    : CItemElemPix(column, row, QString(), true)
{
}

// Picture 0 stands for an invalid row, so the types are shifted by one: type 0 shows picture 1.
void CItemElemPixIndicator::readState()
{
    m_state = row()->isValid() ? row()->attribute("lib_type").toInt() + 1 : 0;
}

CItemElemPixEffectiveDynamics::CItemElemPixEffectiveDynamics(
    int column, CBaseListItem* row, int processor)
    : CItemElemPix(column, row, QString(), true)
    , m_processor(processor)
{
}

// Whether a dynamics type can be used by a processor on the selected channel. On channel 56 or
// above only the first processor fits, with types 2 to 5. Below that, the first processor takes
// types 0 to 3 and the other takes 2, 4, 5 and 6. So type 0 on the first processor fits channel 10
// but not channel 56.
bool CItemElemPixEffectiveDynamics::fits(int type, int processor, int selectedChannel)
{
    if (selectedChannel >= kFirstOutputChannel)
        return processor == kFirstProcessor && type >= 2 && type <= 5;
    if (processor == kFirstProcessor)
        return type >= 0 && type <= 3;
    return type == 2 || type == 4 || type == 5 || type == 6;
}

void CItemElemPixEffectiveDynamics::readState()
{
    m_state = 0;
    IMemAPI* api = row()->memAPI();
    if (!api || !row()->isValid())
        return;
    const int type = row()->attribute("lib_type").toInt();
    // The channel is asked for at each read, so the picture follows the selection only when the
    // cell is painted again.
    const int channel = api->MAPI_getValue(kBackupKeySelect, kKeySelectSelCh, 0, 0, nullptr);
    m_state = fits(type, m_processor, channel) ? 1 : 0;
}

// --- focus and fading ------------------------------------------------------------------------

namespace {

const char kFocusRecall[] = "lib_focusrecall";
const char kFading[] = "lib_fadetime_level_on";

} // namespace

CItemElemPixSwitch::CItemElemPixSwitch(int column, CBaseListItem* row, const QString& attribute)
    : CItemElemPix(column, row, attribute, true)
{
}

bool CItemElemPixSwitch::showsState() const
{
    return row()->isValid();
}

// When showsState is false the m_disabled picture is shown, whatever state was read. A state
// without a picture gives an empty pixmap.
QPixmap CItemElemPixSwitch::pixmap(bool variant)
{
    readState();
    if (showsState()) {
        if (m_state < 0 || m_state >= pictures().size())
            return {};
        return NSLibraryPictures::picture(pictures()[m_state], variant);
    }
    return NSLibraryPictures::picture(m_disabled, variant);
}

// Not a plain test: answering true also clears the list's undo, so it should be called only right
// before a write. A refusal leaves the undo as it was.
bool CItemElemPixSwitch::mayChange(CListWidge* list)
{
    if (refusedWithMessage(list) || !isClickable())
        return false;
    if (list)
        list->goClearAllUndo();
    return true;
}

CItemElemPixFocus::CItemElemPixFocus(int column, CBaseListItem* row, int mask, bool enabled)
    : CItemElemPixSwitch(column, row, QLatin1String(kFocusRecall))
    , m_mask(mask)
{
    setEnabled(enabled);
}

bool CItemElemPixFocus::showsState() const
{
    return row()->isValid() && isEnabled();
}

// Reading also enables or disables the linked cell, so painting this cell keeps the other one in
// step with it.
void CItemElemPixFocus::readState()
{
    m_state = (row()->attribute(kFocusRecall).toInt() & m_mask) ? 1 : 0;
    if (m_linked)
        m_linked->setEnabled(m_state != 0);
}

// Changes only the bits of this cell's mask and keeps those of the other focus cells. With bits 5
// and mask 2, on gives 7; with bits 5 and mask 4, off gives 1.
void CItemElemPixFocus::writeState(bool on)
{
    const int bits = row()->attribute(kFocusRecall).toInt();
    row()->setAttribute(kFocusRecall, on ? bits | m_mask : bits & ~m_mask);
    m_state = on ? 1 : 0;
    if (m_linked) {
        // Switching this cell off switches the linked one off as well, while switching it on only
        // enables the linked one.
        if (!on)
            m_linked->writeState(false);
        m_linked->setEnabled(on);
    }
}

// Like mayChange, but a disabled cell refuses too, and does so before the undo is cleared.
bool CItemElemPixFocus::click(CListWidge* list, const QRect&, IMemAPI*, const QPoint&)
{
    if (refusedWithMessage(list) || !isEnabled() || !isClickable())
        return false;
    if (list)
        list->goClearAllUndo();
    // From the entry as it is now: the model may have changed it since the last paint.
    readState();
    writeState(m_state == 0);
    return true;
}

CItemElemPixFocusAll::CItemElemPixFocusAll(int column, CBaseListItem* row)
    : CItemElemPixSwitch(column, row, QLatin1String(kFocusRecall))
{
}

// ALL is the absence of focus bits: it is on exactly when the attribute is 0.
void CItemElemPixFocusAll::readState()
{
    m_state = row()->attribute(kFocusRecall).toInt() == 0 ? 1 : 0;
}

// Off writes nothing, because no single value stands for it; ALL goes off when some focus bit is
// set.
void CItemElemPixFocusAll::writeState(bool on)
{
    if (on)
        row()->setAttribute(kFocusRecall, 0);
}

bool CItemElemPixFocusAll::click(CListWidge* list, const QRect&, IMemAPI*, const QPoint&)
{
    if (!mayChange(list))
        return false;
    // Whatever it showed, ALL ends on: every focus bit cleared.
    writeState(true);
    m_state = 1;
    return true;
}

CItemElemPixFading::CItemElemPixFading(int column, CBaseListItem* row)
    : CItemElemPixSwitch(column, row, QLatin1String(kFading))
{
}

void CItemElemPixFading::readState()
{
    m_state = row()->attribute(kFading).toInt() != 0 ? 1 : 0;
}

void CItemElemPixFading::writeState(bool on)
{
    row()->setAttribute(kFading, on);
    m_state = on ? 1 : 0;
}

bool CItemElemPixFading::click(CListWidge* list, const QRect&, IMemAPI*, const QPoint&)
{
    if (!mayChange(list))
        return false;
    // Read again so that the toggle starts from the row's present value, not from the one last
    // painted.
    readState();
    writeState(m_state == 0);
    return true;
}

// --- picture cache ---------------------------------------------------------------------------

namespace {

// One per loaded plug-in: it lives as long as the plug-in file.
struct PictureCache {
    // Guards both maps; each access to them holds it.
    QMutex mutex;
    // Gives each picture name a number, counted from 0 in the order the names are first asked for.
    QHash<QString, int> numbers;
    // The key is four times the name's number, plus 1 for the variant.
    QHash<int, QPixmap> pictures;
};

PictureCache s_cache;

} // namespace

namespace NSLibraryPictures {

// Returns the upper half of the registered image, or the lower half for the variant, and keeps it
// for later calls. The lock is held during the image lookup as well, so the lookup must not call
// back into this function: the mutex is not recursive.
QPixmap picture(const QString& name, bool variant)
{
    QMutexLocker lock(&s_cache.mutex);
    auto it = s_cache.numbers.find(name);
    if (it == s_cache.numbers.end())
        it = s_cache.numbers.insert(name, int(s_cache.numbers.size()));
    // Name number 3 gives key 12 for the upper half and 13 for the lower one.
    const int key = it.value() * 4 + (variant ? 1 : 0);
    const auto cached = s_cache.pictures.constFind(key);
    if (cached != s_cache.pictures.constEnd())
        return cached.value();
    const QImage image = NS_Utilities::registeredImage(name);
    QPixmap half;
    if (!image.isNull()) {
        // Integer division: an image 41 pixels high gives halves of 20, and its last row is not
        // used.
        const int h = image.height() / 2;
        half = QPixmap::fromImage(image.copy(0, variant ? h : 0, image.width(), h));
    }
    // An empty pixmap is stored as well, so a name without an image is looked up only once for
    // each half.
    s_cache.pictures.insert(key, half);
    return half;
}

// Only looks: a name that picture() has not been asked for gives -1 and gets no number here.
int pictureNumber(const QString& name)
{
    QMutexLocker lock(&s_cache.mutex);
    return s_cache.numbers.value(name, -1);
}

} // namespace NSLibraryPictures
