#include "Unit1.h"

#include "actionlink.h"
#include "applicationtitle.h"
#include "appresources.h"
#include "checklistbox.h"
#include "checklistmodel.h"
#include "cursortable.h"
#include "dialogs.h"
#include "droptarget.h"
#include "fileloading.h"
#include "framedlabel.h"
#include "handlerguard.h"
#include "imagelist.h"
#include "listcommands.h"
#include "mq32_ini.h"
#include "mq32_LISTES.h"
#include "panel.h"
#include "popupmenu.h"
#include "savedialog.h"
#include "singlelinevalidator.h"
#include "statusbar.h"
#include "textfile.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// Where the path of the last dropped file is kept.
const QString kImportSection = QStringLiteral("FICHIER");
const QString kImportKey = QStringLiteral("IMPORT");

const QColor kLabelFrameColor(128, 128, 255);
constexpr int kLabelCornerCut = 4;

template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

QFont fontOfHeight(const QFont &font, int pixels)
{
    QFont sized = font;
    sized.setPixelSize(pixels);
    return sized;
}

void setUpFramedLabel(FramedLabel *label, const QString &caption, const QFont &formFont)
{
    label->setText(caption);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(fontOfHeight(formFont, 16));
    label->setFrameColor(kLabelFrameColor);
    label->setCornerCut(kLabelCornerCut);
}

// Every control that has no font of its own takes its parent's, so that the form's font reaches
// them all. Qt passes a font on by itself only without a style sheet: with one, a nested control
// polished before its parent keeps the application's font.
void passFontsOn(QWidget *form)
{
    // Parents come before their children.
    const QList<QWidget *> controls = form->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (control->isWindow() || control->testAttribute(Qt::WA_SetFont))
            continue;
        QFont inherited = control->parentWidget()->font();
        inherited.setResolveMask(QFont::AllPropertiesResolved);
        control->setFont(inherited);
    }
}

} // namespace

void LoadDragCopyCursor()
{
    initResources();
    CursorTable::screen().set(kDragCopyCursorIndex,
                              CursorTable::load(QStringLiteral(":/cursors/drag-copy.png"), QPoint(0, 0)));
}

void FreeDragCopyCursor()
{
    CursorTable::screen().remove(kDragCopyCursorIndex);
}

TForm1::TForm1(QString firstArgument, QWidget *parent)
    : QWidget(parent), m_firstArgument(std::move(firstArgument))
{
    initResources();
    setObjectName(QStringLiteral("Form1"));
    // A normal window rather than Qt::Tool: a tool window gets no taskbar entry, and this one
    // owns the program's. Its title bar holds only the close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(fontOfHeight(QFont(QStringLiteral("Tahoma")), 11));
    setWindowIcon(QIcon(QStringLiteral(":/icons/parvane.png")));
    resize(600, 394);

    createComponents();
    createMenuItems();
    createActions();
    arrangeLayout();
    bindMenuItems();
    bindHandlers();
    passFontsOn(this);
    m_JvCheckListBox1->setFocus();

    runGuarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1()
{
    // QWidget's destructor still moves the focus and may touch the clipboard: by then this is no
    // longer a TForm1, so the application-wide signals must not reach it any more.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The first close that fails keeps the window, so that nothing of the session is lost and the
    // user can make the settings writable; after its error box, a program that cannot write its
    // settings (a read-only folder, a full disk) must still let the user quit.
    if (m_closeFailed || runGuarded(this, [this] { FormClose(); })) {
        event->accept();
        return;
    }
    m_closeFailed = true;
    event->ignore();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // A key of a menu item reaches the list only when that item is disabled (an enabled one has
    // already run as a shortcut); it then does nothing, rather than what the list would do with
    // it (QListView copies its current entry on Ctrl+C).
    if (watched == m_JvCheckListBox1 && event->type() == QEvent::KeyPress) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        const QList<QAction *> items = m_PopupMenu1->actions();
        if (std::any_of(items.begin(), items.end(),
                        [&](const QAction *item) { return item->shortcut() == pressed; }))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::createComponents()
{
    // The last panel takes all the width to the size grip.
    m_StatusBar1 = named(new StatusBar({100, 20, 20, 50}, this), "StatusBar1");
    m_StatusBar1->setFixedHeight(19);
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i)
        m_statusPanels[i] = m_StatusBar1->panel(int(i));

    m_JvCheckListBox1 = named(new CheckListBox(this), "JvCheckListBox1");
    m_JvCheckListBox1->setFont(fontOfHeight(font(), 13));
    m_JvCheckListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_JvCheckListBox1->installEventFilter(this);

    m_Panel1 = named(new Panel(this), "Panel1");
    m_Panel1->setCaption(QStringLiteral("Panel1"));
    m_Panel1->setFixedWidth(121);
    m_JvLabel1 = named(new FramedLabel(m_Panel1), "JvLabel1");
    setUpFramedLabel(m_JvLabel1, QStringLiteral("Déposer un fichier"), font());
    m_Image1 = named(new QLabel(m_Panel1), "Image1");
    m_Image1->setPixmap(QPixmap(QStringLiteral(":/icons/parvane.png")));
    m_Image1->setAlignment(Qt::AlignCenter);
    m_Image1->setFixedHeight(128);

    m_Panel2 = named(new Panel(this), "Panel2");
    m_Panel2->setCaption(QStringLiteral("Panel2"));
    m_Panel2->setFixedHeight(25);
    m_JvLabel2 = named(new FramedLabel(m_Panel2), "JvLabel2");
    setUpFramedLabel(m_JvLabel2, QStringLiteral("Chercher :"), font());
    m_JvLabel2->setFixedWidth(120);
    m_Edit1 = named(new QLineEdit(m_Panel2), "Edit1");
    m_Edit1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Files dropped on the search box go to the window, like everywhere else on it.
    m_Edit1->setAcceptDrops(false);
    m_Edit1->setValidator(new SingleLineValidator(m_Edit1));

    m_JvDragDrop1 = named(new DropTarget(this), "JvDragDrop1");
    m_PopupMenu1 = named(new PopupMenu(this), "PopupMenu1");
}

QAction *TForm1::newMenuItem(const char *name, const QString &caption)
{
    auto *item = named(new QAction(caption, this), name);
    m_PopupMenu1->addAction(item);
    // The items' shortcuts work only while the list has the focus.
    m_JvCheckListBox1->addAction(item);
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    item->setShortcutVisibleInContextMenu(true);
    return item;
}

void TForm1::createMenuItems()
{
    m_Parvane = newMenuItem("Parvane");
    m_Parvane->setShortcut(Qt::Key_F5);
    newMenuItem("N4")->setSeparator(true);
    m_Enregistrer1 = newMenuItem("Enregistrer1", QStringLiteral("Enregistrer ..."));
    m_COPY = newMenuItem("COPY", QStringLiteral("Copier toute la liste dans le presse papier "));
    m_COPY->setShortcut(Qt::SHIFT | Qt::CTRL | Qt::Key_C);
    m_mnu_COPYSEL = newMenuItem("mnu_COPYSEL", QStringLiteral("Copier des emails cochés"));
    m_mnu_COPYSEL->setShortcut(Qt::CTRL | Qt::ALT | Qt::Key_C);
    m_SORT = newMenuItem("SORT", QStringLiteral("Trier la liste"));
    m_SORT->setShortcut(Qt::CTRL | Qt::Key_T);
    newMenuItem("N5")->setSeparator(true);
    m_chk_AUTO = newMenuItem("chk_AUTO", QStringLiteral("Extraction automatique"));
    m_chk_AUTO->setCheckable(true);
    m_chk_AUTO->setChecked(true);
    newMenuItem("N3")->setSeparator(true);
    m_outslectionner1 = newMenuItem("outslectionner1");
    m_Coller1 = newMenuItem("Coller1");
    m_N1 = newMenuItem("N1");
    newMenuItem("N2")->setSeparator(true);
    m_Quitter1 = newMenuItem("Quitter1");
    m_Quitter1->setShortcut(Qt::CTRL | Qt::Key_Q);
}

QAction *TForm1::newAction(const char *name, const char *category, const QString &caption, int image,
                           const QString &hint)
{
    auto *action = named(new QAction(caption, this), name);
    // The category only groups the actions; nothing shows it.
    action->setProperty("category", QString::fromUtf8(category));
    if (image >= 0)
        action->setIcon(m_ImageList1->image(image));
    // A hint is a short hint, "|" and a long one; nothing in this window displays them.
    if (!hint.isEmpty()) {
        action->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        action->setStatusTip(hint.section(QLatin1Char('|'), 1));
    }
    // Actions live on the window: their shortcuts work wherever the focus is in it.
    addAction(action);
    return action;
}

void TForm1::createActions()
{
    m_ImageList1 = named(new ImageList(this), "ImageList1");
    for (const char *image : {"0-exit", "1-copy", "2-clipboard", "3-save", "4-extract"})
        m_ImageList1->add(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(image))));

    m_ActionList1 = named(new QObject(this), "ActionList1");
    m_FichierFileExit1 = newAction("FichierFileExit1", "Fichier", QStringLiteral("&Quitter"), 0,
                                   QStringLiteral("Quitter|Quitte l'application"));
    m_EditionEditCopy1 =
        newAction("EditionEditCopy1", "Edition", QStringLiteral("C&opier"), 1,
                  QStringLiteral("Copier|Copie la sélection et la place dans le Presse-papiers"));
    m_EditionEditCopy1->setShortcut(Qt::CTRL | Qt::Key_C);
    m_EditionEditPaste1 = newAction("EditionEditPaste1", "Edition", QStringLiteral("Co&ller"), 3,
                                    QStringLiteral("Coller|Insère le contenu du Presse-papiers"));
    m_EditionEditPaste1->setShortcut(Qt::CTRL | Qt::Key_V);
    m_EditionEditSelectAll1 =
        newAction("EditionEditSelectAll1", "Edition", QStringLiteral("&Tout sélectionner"), -1,
                  QStringLiteral("Tout sélectionner|Sélectionne l'intégralité du document"));
    m_EditionEditSelectAll1->setShortcut(Qt::CTRL | Qt::Key_A);
    m_Extract = newAction("Extract", "Fichier", QStringLiteral("Extraire"), 4, {});

    m_SaveDialog1 = named(new SaveDialog(this), "SaveDialog1");
}

void TForm1::arrangeLayout()
{
    auto *panel1Layout = new QVBoxLayout(m_Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->setSpacing(0);
    panel1Layout->addWidget(m_JvLabel1, 1);
    panel1Layout->addWidget(m_Image1);

    auto *panel2Layout = new QHBoxLayout(m_Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    panel2Layout->addWidget(m_JvLabel2);
    panel2Layout->addWidget(m_Edit1, 1);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(m_Panel1);
    middle->addWidget(m_JvCheckListBox1, 1);

    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    // Any size the user or the stored geometry gives is taken; the controls then overlap.
    formLayout->setSizeConstraint(QLayout::SetNoConstraint);
    formLayout->addWidget(m_Panel2);
    formLayout->addLayout(middle, 1);
    formLayout->addWidget(m_StatusBar1);
}

void TForm1::bindMenuItems()
{
    linkToAction(m_Parvane, m_Extract);
    m_Enregistrer1->setIcon(m_ImageList1->image(3));
    m_COPY->setIcon(m_ImageList1->image(2));
    m_PopupMenu1->setDefaultAction(m_COPY);
    linkToAction(m_outslectionner1, m_EditionEditSelectAll1);
    linkToAction(m_Coller1, m_EditionEditPaste1);
    linkToAction(m_N1, m_EditionEditCopy1);
    linkToAction(m_Quitter1, m_FichierFileExit1);

    connect(m_JvCheckListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        m_PopupMenu1->popup(m_JvCheckListBox1->viewport()->mapToGlobal(position));
    });
}

void TForm1::bindHandlers()
{
    connect(m_FichierFileExit1, &QAction::triggered, this, &QWidget::close);
    // The edit actions act on the search box only; updateEditActions keeps them disabled while
    // the focus is elsewhere.
    connect(m_EditionEditCopy1, &QAction::triggered, m_Edit1, &QLineEdit::copy);
    connect(m_EditionEditPaste1, &QAction::triggered, m_Edit1, &QLineEdit::paste);
    connect(m_EditionEditSelectAll1, &QAction::triggered, m_Edit1, &QLineEdit::selectAll);
    connect(qApp, &QApplication::focusChanged, this, &TForm1::updateEditActions);
    connect(m_Edit1, &QLineEdit::selectionChanged, this, &TForm1::updateEditActions);
    connect(m_Edit1, &QLineEdit::textChanged, this, &TForm1::updateEditActions);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TForm1::updateEditActions);
    connect(m_PopupMenu1, &QMenu::aboutToShow, this, &TForm1::updateEditActions);
    updateEditActions();

    bind(m_JvCheckListBox1, &CheckListBox::userSelected, &TForm1::JvCheckListBox1Click);
    bind(m_JvCheckListBox1, &CheckListBox::userToggledCheck, &TForm1::JvCheckListBox1ClickCheck);
    // textEdited, unlike textChanged, comes only from the user: typing, deleting, cutting,
    // pasting and undoing all raise it.
    bind(m_Edit1, &QLineEdit::textEdited, &TForm1::Edit1Change);
    bind(m_JvDragDrop1, &DropTarget::dropped, &TForm1::JvDragDrop1Drop);
    bind(m_Enregistrer1, &QAction::triggered, &TForm1::Enregistrer1Click);
    bind(m_COPY, &QAction::triggered, &TForm1::COPYClick);
    bind(m_mnu_COPYSEL, &QAction::triggered, &TForm1::mnu_COPYSELClick);
    bind(m_SORT, &QAction::triggered, &TForm1::SORTClick);
    bind(m_Extract, &QAction::triggered, &TForm1::ExtractExecute);
}

template <typename Sender, typename Signal, typename... Args>
void TForm1::bind(Sender *sender, Signal signal, void (TForm1::*handler)(Args...))
{
    connect(sender, signal, this,
            [this, handler](Args... args) { runGuarded(this, [&] { (this->*handler)(args...); }); });
}

void TForm1::updateEditActions()
{
    const bool searchBoxFocused = m_Edit1->hasFocus();
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    m_EditionEditCopy1->setEnabled(searchBoxFocused && m_Edit1->hasSelectedText());
    m_EditionEditPaste1->setEnabled(searchBoxFocused && clipboard && clipboard->hasText());
    m_EditionEditSelectAll1->setEnabled(searchBoxFocused && !m_Edit1->text().isEmpty());
}

void TForm1::loadThenExtract(const QString &path, const std::function<void()> &afterLoad)
{
    CheckListModel &list = *m_JvCheckListBox1->listModel();
    if (!m_chk_AUTO->isChecked()) {
        loadTextFile(list, path);
        afterLoad();
        return;
    }
    // "Extraire" follows the load at once: the lines are never shown, so the addresses are read
    // without them, and the lines only when the step between fails.
    LoadThenExtract load(path);
    try {
        afterLoad();
    } catch (...) {
        load.showLines(list);
        throw;
    }
    showAddressCount(load.showAddresses(list));
}

void TForm1::showAddressCount(int count)
{
    m_statusPanels[0]->setText(QStringLiteral("%1 adresses").arg(count));
}

void TForm1::copyToClipboard(const QString &text, int count)
{
    putOnClipboard(text);
    Dialogs::instance().showMessage(this, applicationTitle(), copyConfirmation(count));
}

void TForm1::FormCreate()
{
    // A file named at start is loaded only when it is a regular file, and its path is never stored.
    const auto loadAtStart = [this](const QString &path) {
        if (FileExists(path))
            loadThenExtract(path, [] {});
    };
    const auto LoadCommandLineFile = [&] { loadAtStart(m_firstArgument); };

    setWindowTitle(BuildWindowCaption(QString(), QStringLiteral("dd/mm/yyyy")));
    // With nothing stored, the window manager places the window, as it places any new window.
    RestoreFormGeometry(this, QString());
    // Before the load: the remembered state of chk_AUTO decides whether it is extracted.
    RestoreComponentStates(this, QString());
    if (!m_firstArgument.isEmpty())
        LoadCommandLineFile(); // a missing file there does not fall back to the stored one
    else
        loadAtStart(IniReadString(kImportSection, kImportKey, QString(), QString()));
}

void TForm1::FormClose()
{
    SaveFormGeometry(this, QString());
    SaveComponentStates(this, QString());
}

void TForm1::JvCheckListBox1Click()
{
    // The current entry rather than itemIndex(): a click raises this once the entry is current
    // but before the view has selected it. A user's selection always leaves an entry current;
    // should none be, the panels keep describing the one selected before.
    const QModelIndex current = m_JvCheckListBox1->currentIndex();
    if (!current.isValid())
        return;
    const int index = current.row();
    m_statusPanels[1]->setText(QString::number(index));
    // A label lays out its whole text, at a cost that grows with its length (seconds for a line
    // of millions of characters): the panel takes what a row of the list shows, more than any
    // panel can show.
    m_statusPanels[3]->setText(
        m_JvCheckListBox1->itemText(index).left(CheckListModel::kDisplayLimit).toString());
}

void TForm1::JvCheckListBox1ClickCheck()
{
    m_statusPanels[2]->setText(QString::number(m_JvCheckListBox1->listModel()->checkedCount()));
}

void TForm1::Edit1Change()
{
    SelectFirstMatch(*m_JvCheckListBox1, m_Edit1->text(), 0);
}

void TForm1::JvDragDrop1Drop(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QString &path = paths.constFirst();
    // Each step only once the one before it has succeeded: a path is stored only when its file
    // was read, and extracted only once stored. The list is cleared first, so a file that cannot
    // be read leaves it empty.
    m_JvCheckListBox1->listModel()->clear();
    loadThenExtract(path, [&] { IniWriteString(kImportSection, kImportKey, path, QString()); });
}

void TForm1::Enregistrer1Click()
{
    m_SaveDialog1->setTitle(QStringLiteral("Enregistrer la liste des Adresses"));
    m_SaveDialog1->setFileName(QStringLiteral("ADRESSES"));
    m_SaveDialog1->setDefaultExt(QStringLiteral("TXT"));
    if (!m_SaveDialog1->execute(this))
        return;
    CheckListModel &list = *m_JvCheckListBox1->listModel();
    // A list saved in another encoding than its own, so that no character is lost, keeps that one.
    list.setEncoding(TextFile::save(m_SaveDialog1->fileName(), list.entries(), list.encoding()));
}

void TForm1::COPYClick()
{
    const CheckListModel &list = *m_JvCheckListBox1->listModel();
    copyToClipboard(list.wholeText(), list.rowCount());
}

void TForm1::mnu_COPYSELClick()
{
    int count = 0;
    const QString text = m_JvCheckListBox1->listModel()->checkedText(&count);
    copyToClipboard(text, count);
}

void TForm1::SORTClick()
{
    m_JvCheckListBox1->setSorted(true);
}

void TForm1::ExtractExecute()
{
    showAddressCount(replaceByAddresses(*m_JvCheckListBox1->listModel()));
}
