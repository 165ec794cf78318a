// The link dialog both GEQ plug-ins show.
#include "LinkingDialog.h"

#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "ThreadUtilities.h"
#include "UserDialogs.h"

#include <QMessageBox>
#include <QPointer>

// Runs a modal choice between two link directions and a reset of both, and gives derived classes
// the means to read and write the link. The caller sets the model and the channel first, then
// calls execModal(), which resolves the GEQ element and hands over to askAndWrite(). That calls
// ask(), which shows either a yes/no box or this dialog, and a button stores its choice before
// closing. Since a modal run processes events, the dialog can be destroyed meanwhile, so guarded
// pointers are checked afterwards.
LinkingDialog::LinkingDialog(const QString& address, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , m_address(address)
{
    setupUi(this);
    setObjectName(QStringLiteral("Linking"));
    setModal(true);
    connect(left2right_button, &QPushButton::clicked, this, &LinkingDialog::setLeft2Right);
    connect(right2left_button, &QPushButton::clicked, this, &LinkingDialog::setRight2Left);
    connect(resetBoth_button, &QPushButton::clicked, this, &LinkingDialog::setResetBoth);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    setFixedSize(size().expandedTo(minimumSizeHint()).expandedTo(QSize(287, 137)));
    // Places the buttons now, not first when the dialog shows.
    layout()->setGeometry(rect());
    groupBox1->layout()->setGeometry(groupBox1->contentsRect());
}

void LinkingDialog::languageChange()
{
    groupBox1->setTitle(tr("Make Link?"));
    resetBoth_button->setText(tr("Reset Both"));
    cancel_button->setText(tr("Cancel"));
}

LONG LinkingDialog::setMemAPI(IMemAPI* memApi)
{
    m_memApi = memApi;
    return 0;
}

// Gives a null plug-in and fails, so NSGEQ::servicesOf() yields null for this window.
LONG LinkingDialog::addOn(IGenericEditorPluginInterface** out)
{
    if (out)
        *out = nullptr;
    return E_FAIL;
}

void LinkingDialog::choose(Choice choice)
{
    // Stored before accept(), which ends the modal run after which choice() is read.
    m_choice = choice;
    accept();
}

LONG LinkingDialog::execModal()
{
    const QPointer<LinkingDialog> self(this);
    if (NS_Utilities::mainThreadRunning() && m_memApi) {
        IMemAPI::TSymbolicAddress table[] = { { "kGEQ", 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
        m_memApi->MAPI_resolveAddressTable(table);
        // An element still at 0xFFFF after resolving becomes -1, and the check below then skips
        // the question.
        m_geq = table[0].element == 0xFFFF ? -1 : short(table[0].element);
        if (m_geq >= 0 && m_channel >= 0 && m_channel < m_memApi->MAPI_channelCount(m_geq, nullptr))
            askAndWrite(m_channel);
    }
    // The dialog may have been destroyed during askAndWrite(), so the guard is tested before the
    // member call. Deletion is deferred because callers are still on the stack.
    if (self)
        deleteLater();
    return 0;
}

bool LinkingDialog::ask(bool linked, const QString& question, int& answer)
{
    const QPointer<LinkingDialog> self(this);
    const QString caption = tr("CONFIRMATION");
    if (linked) {
        // The box belongs to the parent window, as this dialog itself stays unshown when the pair
        // is linked.
        QMessageBox box(QMessageBox::Question, caption, question,
            QMessageBox::Yes | QMessageBox::No, parentWidget());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        answer = NS_Utilities::execModal(&box);
    } else {
        setWindowTitle(caption);
        // The meaning of answer depends on linked: a message box button above, a QDialog result
        // code here.
        answer = NS_Utilities::execModal(this);
    }
    return !self.isNull();
}

CSimpleNotifier* LinkingDialog::linkAt(int index) const
{
    // Created without a parent, so nothing else frees it; askAndWrite() holds it in a unique_ptr.
    auto* link = new CSimpleNotifier;
    link->setNamedAddress(m_address);
    m_memApi->MAPI_connectProxy(link, index);
    return link;
}

void LinkingDialog::setLink(CSimpleNotifier& link, int value)
{
    link.getValue();
    link.setValue(value);
}

void LinkingDialog::write(short element, short parameter, int channel, int value) const
{
    m_memApi->MAPI_setValue(
        element, parameter, short(channel), value, m_memApi->MAPI_allChangeMarks(nullptr), 1);
}
