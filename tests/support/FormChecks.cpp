// The form checks: one walk over the window's widget tree per kind of check.
#include "FormChecks.h"

#include "IMemAPI.h"
#include "ImageRegistry.h"
#include "TMemProxy.h"

#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <memory>

namespace zt4r::test {

namespace {

// The Qt 3 settings the form property pass applies; a form may carry them.
const QSet<QByteArray> kQt3Properties = { "paletteBackgroundPixmap", "paletteForegroundColor",
    "paletteBackgroundColor", "backgroundOrigin" };

// A control without an object name is told by its class, for example "<unnamed QLabel>".
QString nameOf(const QWidget* widget)
{
    return widget->objectName().isEmpty()
        ? QStringLiteral("<unnamed %1>").arg(QLatin1String(widget->metaObject()->className()))
        : widget->objectName();
}

// Direct children only. Child windows such as dialogs are left out because their geometry is not
// relative to the parent.
QList<QWidget*> childWidgets(QWidget* parent)
{
    QList<QWidget*> children;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            children << widget;
    }
    return children;
}

// Warnings logged while it lives, with the handler before it kept for everything else.
class WarningCapture {
public:
    // Only one capture may live at a time, since all share s_active and the end of one clears it.
    // It is set before the handler is installed, so that the first message already finds it.
    WarningCapture()
    {
        s_active = this;
        m_previous = qInstallMessageHandler(&WarningCapture::handle);
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
    }
    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // Warnings and critical messages are kept here and not passed on.
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_active->warnings << text;
        else if (s_active->m_previous)
            s_active->m_previous(type, context, text);
    }
    // Qt takes a plain function as handler, which can reach the capture only through a static.
    static inline WarningCapture* s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// Sees every picture asked for that no source before it had.
class MissingPictures : public NS_Utilities::IImageSource {
public:
    // Registered for its whole life, so it must exist before the window is made to see the
    // pictures asked for during construction.
    MissingPictures() { NS_Utilities::addImageSource(this); }
    ~MissingPictures() override { NS_Utilities::removeImageSource(this); }
    QImage image(const QString& name) override
    {
        names.insert(name);
        return {};
    }
    // A set, so a picture asked for repeatedly gives one problem.
    QSet<QString> names;
};

// Takes the first tab-separated column of each line that is neither empty nor a "#" comment:
// "knob", a tab and "32" give "knob". An unreadable file adds a problem and gives an empty set, so
// each picture a control names is then reported as well.
QSet<QString> picturesOf(const QString& imagesTsv, QStringList& problems)
{
    QSet<QString> names;
    QFile file(imagesTsv);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problems << QStringLiteral("%1: cannot be read").arg(imagesTsv);
        return names;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names.insert(line.section(QLatin1Char('\t'), 0, 0));
    }
    return names;
}

// Compares each child with its parent's area and with the siblings after it, so a pair is reported
// once. Hidden children count too, as visibility is not asked.
void checkPlaces(QWidget* window, const FormCheckOptions& options, QStringList& problems)
{
    // Each pair is stored in both orders, because the loop below meets siblings in child order,
    // not in the order the options give them.
    QSet<QPair<QString, QString>> sharing;
    for (const auto& pair : options.sharing) {
        sharing.insert(pair);
        sharing.insert({ pair.second, pair.first });
    }
    const QRegularExpression unplaced(options.unplacedParents);
    QList<QWidget*> parents = window->findChildren<QWidget*>();
    parents.prepend(window);
    for (QWidget* parent : parents) {
        // The expression may match anywhere in the name, so "cell" also covers "subcell1". An
        // empty one would match every name and switch the check off, hence the test before it.
        if (!options.unplacedParents.isEmpty() && unplaced.match(parent->objectName()).hasMatch())
            continue;
        const QList<QWidget*> children = childWidgets(parent);
        // A child's geometry is relative to its parent, so the parent's area starts at 0,0. In a
        // parent 100 wide, a child 10 wide fits at x = 90 and lies outside at x = 91.
        const QRect inside(QPoint(0, 0), parent->size());
        for (int i = 0; i < children.size(); ++i) {
            const QRect a = children[i]->geometry();
            if (!inside.contains(a) && !options.reachingOut.contains(children[i]->objectName()))
                problems << QStringLiteral("%1: lies outside its parent %2")
                                .arg(nameOf(children[i]), nameOf(parent));
            for (int j = i + 1; j < children.size(); ++j) {
                // Siblings that merely touch do not overlap: one at x = 0 with width 20 ends at
                // pixel 19, and the next may start at 20.
                if (!a.intersects(children[j]->geometry())
                    || sharing.contains({ children[i]->objectName(), children[j]->objectName() }))
                    continue;
                problems << QStringLiteral("%1: overlaps its sibling %2")
                                .arg(nameOf(children[i]), nameOf(children[j]));
            }
        }
    }
}

void checkAddresses(
    QWidget* window, IMemAPI& model, const FormCheckOptions& options, QStringList& problems)
{
    QList<QObject*> objects = window->findChildren<QObject*>();
    objects.prepend(window);
    WarningCapture quiet; // an unknown name is logged by the model; the problem says it
    for (QObject* object : objects) {
        // Objects that are not widgets can carry an address too, so the walk covers every QObject.
        auto* proxy = dynamic_cast<TMemProxy*>(object);
        if (!proxy || proxy->namedAddress().isEmpty())
            continue;
        const QString text = proxy->namedAddress();
        bool resolved = false;
        // All channels are tried even after one resolves. With the default single empty entry "%1"
        // is simply removed; with an entry "3", "Ch%1" becomes "Ch3".
        for (const QString& channel : options.channels) {
            QString filled = text;
            filled.replace(QLatin1String("%1"), channel);
            IMemAPI::TAddressList list;
            const LONG result = model.MAPI_resolveNamedAddress(&list, filled);
            // Success with an empty list does not count as resolved.
            resolved = resolved || (result == S_OK && list.count > 0);
            // The entries belong to the caller and are freed for each channel.
            delete[] list.entries;
        }
        if (!resolved) {
            auto* widget = qobject_cast<QWidget*>(object);
            problems << QStringLiteral("%1: named address \"%2\" resolves for none of the "
                                       "window's channels")
                            .arg(widget ? nameOf(widget) : object->objectName(), text);
        }
    }
}

void checkProperties(
    QWidget* window, const QSet<QString>& pictures, bool picturesKnown, QStringList& problems)
{
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        QStringList named;
        // Setting a property the class does not declare makes a dynamic one, so a misspelt name in
        // a form shows up here.
        for (const QByteArray& property : widget->dynamicPropertyNames()) {
            // Qt's own internal properties start with this prefix.
            if (property.startsWith("_q_"))
                continue;
            if (!kQt3Properties.contains(property)) {
                problems << QStringLiteral("%1: sets the unknown property \"%2\"")
                                .arg(nameOf(widget), QString::fromLatin1(property));
            } else if (property == "paletteBackgroundPixmap") {
                named << widget->property(property).toString();
            }
        }
        // Every text property whose name ends in "Image" names a picture.
        const QMetaObject* meta = widget->metaObject();
        // Property indexes run from the base class down, so starting at QWidget's count skips what
        // QObject and QWidget declare.
        for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.typeId() == QMetaType::QString
                && QByteArray(property.name()).endsWith("Image"))
                named << property.read(widget).toString();
        }
        // Without a picture list only the picture names go unchecked; the property names above
        // have been checked already.
        if (!picturesKnown)
            continue;
        for (const QString& picture : named) {
            if (!picture.isEmpty() && !pictures.contains(picture))
                problems << QStringLiteral(
                    "%1: asks for the picture \"%2\", which images.tsv lacks")
                                .arg(nameOf(widget), picture);
        }
    }
}

} // namespace

QStringList formProblems(const std::function<QWidget*()>& make, IMemAPI& model,
    const FormCheckOptions& options, QWidget** keep)
{
    QStringList problems;
    std::unique_ptr<QWidget> window;
    MissingPictures missing;
    {
        // The capture ends with this block, before checkAddresses starts its own.
        WarningCapture capture;
        window.reset(make());
        for (const QString& warning : capture.warnings)
            problems << QStringLiteral("%1: logged while made: %2")
                            .arg(window ? nameOf(window.get()) : QStringLiteral("window"), warning);
    }
    if (!window) {
        problems << QStringLiteral("window: not made");
        return problems;
    }
    // An empty path turns off the comparison with the list, but pictures that no source has are
    // still reported below.
    const bool picturesKnown = !options.imagesTsv.isEmpty();
    const QSet<QString> pictures
        = picturesKnown ? picturesOf(options.imagesTsv, problems) : QSet<QString>();
    checkPlaces(window.get(), options, problems);
    checkAddresses(window.get(), model, options, problems);
    checkProperties(window.get(), pictures, picturesKnown, problems);
    for (const QString& name : missing.names)
        problems << QStringLiteral("%1: asked for the picture \"%2\", which no image source has")
                        .arg(nameOf(window.get()), name);
    // Ownership passes to the caller here. When the window was not made, the early return leaves
    // *keep untouched, so callers should set it to null beforehand.
    if (keep)
        *keep = window.release();
    return problems;
}

} // namespace zt4r::test
