// The link dialog of a pair of 31-band GEQs.
#include "Linking.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "ThreadUtilities.h"

#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace {

constexpr short kGEQOnL = 3;
constexpr short kGEQFlatL = 5;
constexpr short kKeySelectGEQFaderAssign = 306;

QString geqName(int number)
{
    return QStringLiteral("GEQ%1").arg(number);
}

} // namespace

LinkingIEditorExtensions::LinkingIEditorExtensions(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setObjectName(QStringLiteral("Linking"));
    setModal(true);
    connect(left2right_button, &QPushButton::clicked, this, &LinkingIEditorExtensions::setLeft2Right);
    connect(right2left_button, &QPushButton::clicked, this, &LinkingIEditorExtensions::setRight2Left);
    connect(resetBoth_button, &QPushButton::clicked, this, &LinkingIEditorExtensions::setResetBoth);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    languageChange();
    adjustSize();
    setFixedSize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(287, 137)));
    // Places the buttons now, not first when the dialog shows.
    layout()->setGeometry(rect());
    groupBox1->layout()->setGeometry(groupBox1->contentsRect());
}

void LinkingIEditorExtensions::languageChange()
{
    setWindowTitle(tr("GEQ LINKING"));
    groupBox1->setTitle(tr("Make Link?"));
    left2right_button->setText(tr("%1 -> %2"));
    right2left_button->setText(tr("%2 -> %1"));
    resetBoth_button->setText(tr("Reset Both"));
    cancel_button->setText(tr("Cancel"));
}

LONG LinkingIEditorExtensions::setMemAPI(IMemAPI* memApi)
{
    m_memApi = memApi;
    return 0;
}

LONG LinkingIEditorExtensions::addOn(IGenericEditorPluginInterface** out)
{
    if (out)
        *out = nullptr;
    return E_FAIL;
}

void LinkingIEditorExtensions::choose(Choice choice)
{
    m_choice = choice;
    accept();
}

LONG LinkingIEditorExtensions::execModal()
{
    const QPointer<LinkingIEditorExtensions> self(this);
    IMemAPI::TSymbolicAddress table[] = { { "kGEQ", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    const int r = m_channel;
    bool valid = NS_Utilities::mainThreadRunning() && m_memApi;
    if (valid) {
        m_memApi->MAPI_resolveAddressTable(table);
        valid = table[0].element != 0xFFFF && r >= 0
            && r < m_memApi->MAPI_channelCount(short(table[0].element), nullptr);
    }
    if (valid) {
        const int even = r - r % 2;
        const QString first = geqName(even + 1);
        const QString second = geqName(even + 2);
        left2right_button->setText(tr("%1 -> %2").arg(first, second));
        right2left_button->setText(tr("%2 -> %1").arg(first, second));
        const QString caption = tr("CONFIRMATION");
        auto link = std::make_unique<CSimpleNotifier>();
        link->setNamedAddress(m_address);
        m_memApi->MAPI_connectProxy(link.get(), even);
        // The pair counts as linked by its first rack alone.
        const bool linked = link->getValue() != 0;
        int answer = 0;
        if (linked) {
            QMessageBox box(QMessageBox::Question, caption,
                tr("Break Link? (%1-%2)").arg(first, second), QMessageBox::Yes | QMessageBox::No,
                parentWidget());
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            answer = box.exec();
        } else {
            setWindowTitle(caption);
            answer = exec();
        }
        if (self)
            apply(linked, answer, even);
    }
    if (self)
        deleteLater();
    return 0;
}

void LinkingIEditorExtensions::apply(bool linked, int answer, int even)
{
    auto first = std::make_unique<CSimpleNotifier>();
    auto second = std::make_unique<CSimpleNotifier>();
    first->setNamedAddress(m_address);
    second->setNamedAddress(m_address);
    m_memApi->MAPI_connectProxy(first.get(), even);
    m_memApi->MAPI_connectProxy(second.get(), even + 1);
    // A notifier writes only a value that differs from the model's.
    auto set = [](CSimpleNotifier& link, int value) {
        link.getValue();
        link.setValue(value);
    };
    if (linked) {
        if (answer == QMessageBox::Yes) {
            set(*first, 0);
            set(*second, 0);
        }
        return;
    }
    if (answer != QDialog::Accepted)
        return;
    m_memApi->MAPI_flushUndoBuffers();
    switch (m_choice) {
    case kLeft2Right:
        set(*first, even + 1);
        set(*second, even + 1);
        break;
    case kRight2Left:
        set(*second, even + 2);
        set(*first, even + 2);
        break;
    case kResetBoth: {
        const unsigned int marks = m_memApi->MAPI_allChangeMarks(nullptr);
        IMemAPI::TSymbolicAddress table[] = { { "kGEQ", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        m_memApi->MAPI_resolveAddressTable(table);
        const short geq = short(table[0].element);
        m_memApi->MAPI_setValue(geq, kGEQFlatL, short(even), 1, marks, 1);
        m_memApi->MAPI_setValue(geq, kGEQFlatL, short(even + 1), 1, marks, 1);
        m_memApi->MAPI_setValue(geq, kGEQOnL, short(even), 0, marks, 1);
        m_memApi->MAPI_setValue(geq, kGEQOnL, short(even + 1), 0, marks, 1);
        m_memApi->MAPI_setValue(kKeySelectGEQFaderAssign, 0, short(2 * even), 0, marks, 1);
        m_memApi->MAPI_setValue(kKeySelectGEQFaderAssign, 0, short(2 * (even + 1)), 0, marks, 1);
        set(*first, even + 1);
        set(*second, even + 1);
        break;
    }
    default:
        break;
    }
}
