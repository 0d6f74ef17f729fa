// The main window TForm1: the check list, the drop panel, the search box, the status bar, the
// context menu with its actions, and the event handlers bound to them. Also the unit's start-up
// and exit work: the drag-copy cursor.
#pragma once

#include <array>
#include <functional>
#include <QStringList>
#include <QWidget>

class CheckListBox;
class DropTarget;
class FramedLabel;
class ImageList;
class Panel;
class PopupMenu;
class QAction;
class QLabel;
class QLineEdit;
class SaveDialog;
class StatusBar;

// The drag-copy cursor's place in the screen's cursor table: one below the platform's own.
inline constexpr int kDragCopyCursorIndex = -23;

// Holds the cursor "CAT_DRAG_COPY" at kDragCopyCursorIndex; a cursor that cannot be loaded
// leaves the index empty. Needs the QGuiApplication.
void LoadDragCopyCursor();
// Destroys the cursor held at kDragCopyCursorIndex, if any; before the QGuiApplication goes.
void FreeDragCopyCursor();

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // Builds every component, then runs FormCreate under the error guard: its error box shows
    // before the window does. `firstArgument` is the first command-line argument (empty: none).
    explicit TForm1(QString firstArgument, QWidget *parent = nullptr);
    ~TForm1() override;

protected:
    // Runs FormClose; when it fails, the window stays open. Once a failed close has shown its
    // error box, the next close goes through without running FormClose again.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createComponents();
    void createMenuItems();
    void createActions();
    void arrangeLayout();
    void bindMenuItems();
    void bindHandlers();
    void updateEditActions();
    QAction *newMenuItem(const char *name, const QString &caption = {});
    QAction *newAction(const char *name, const char *category, const QString &caption, int image,
                       const QString &hint);
    // The list's entries become the file's lines, and the list keeps the file's encoding; then
    // `afterLoad` runs, then "Extraire" while chk_AUTO is checked. A step that fails ends it.
    void loadThenExtract(const QString &path, const std::function<void()> &afterLoad);
    // Panel 0 after "Extraire".
    void showAddressCount(int count);
    // Empties the clipboard, puts the text on it and tells how many entries it holds.
    void copyToClipboard(const QString &text, int count);

    // Connects a signal to a handler that runs inside the error guard.
    template <typename Sender, typename Signal, typename... Args>
    void bind(Sender *sender, Signal signal, void (TForm1::*handler)(Args...));

    // Event handlers.
    void FormCreate();
    void FormClose();
    void JvCheckListBox1Click();
    void JvCheckListBox1ClickCheck();
    void Edit1Change();
    void JvDragDrop1Drop(const QStringList &paths);
    void Enregistrer1Click();
    void COPYClick();
    void mnu_COPYSELClick();
    void SORTClick();
    void ExtractExecute();

    const QString m_firstArgument;
    // A close failed and its error box was shown: the user may quit without the settings.
    bool m_closeFailed = false;

    // Components, in the order the form owns them.
    StatusBar *m_StatusBar1 = nullptr;
    std::array<QLabel *, 4> m_statusPanels{};
    CheckListBox *m_JvCheckListBox1 = nullptr;
    Panel *m_Panel1 = nullptr;
    FramedLabel *m_JvLabel1 = nullptr;
    QLabel *m_Image1 = nullptr;
    Panel *m_Panel2 = nullptr;
    FramedLabel *m_JvLabel2 = nullptr;
    QLineEdit *m_Edit1 = nullptr;
    DropTarget *m_JvDragDrop1 = nullptr;
    PopupMenu *m_PopupMenu1 = nullptr;
    QAction *m_Parvane = nullptr;
    QAction *m_Enregistrer1 = nullptr;
    QAction *m_COPY = nullptr;
    QAction *m_mnu_COPYSEL = nullptr;
    QAction *m_SORT = nullptr;
    QAction *m_chk_AUTO = nullptr;
    QAction *m_outslectionner1 = nullptr;
    QAction *m_Coller1 = nullptr;
    QAction *m_N1 = nullptr;
    QAction *m_Quitter1 = nullptr;
    ImageList *m_ImageList1 = nullptr;
    QObject *m_ActionList1 = nullptr;
    QAction *m_FichierFileExit1 = nullptr;
    QAction *m_EditionEditCopy1 = nullptr;
    QAction *m_EditionEditPaste1 = nullptr;
    QAction *m_EditionEditSelectAll1 = nullptr;
    QAction *m_Extract = nullptr;
    SaveDialog *m_SaveDialog1 = nullptr;
};
