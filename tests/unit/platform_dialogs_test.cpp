// Pop-up menus, file dialogs and message boxes: the answers through the test kit's
// recorders, and the real menu, dialog and box driven offscreen.
#include "platform/file_dialog.h"
#include "platform/messagebox.h"
#include "platform/popup_menu.h"
#include "support/file_dialog_recorder.h"
#include "support/popup_recorder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

PopupMenuRequest PrintMenu()
{
    PopupMenuRequest r;
    r.menuName = "print_menu";
    r.entries = {{"Complete &Record"},
                 {"Hidden", true, false, false},
                 {"-"},
                 {"&Disabled", false},
                 {"First Driver &Certificate", true, true}};
    return r;
}

// Runs check on the widget that the next modal step shows (a pop-up menu or a
// modal dialog), once the event loop has shown it.
void WhenShown(std::function<void(QWidget*)> check)
{
    QTimer::singleShot(0, [check] {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        check(w);
    });
}

}  // namespace

TEST(PopupMenu, RecorderAnswersInOrderThenNone)
{
    PopupRecorder popups;
    popups.Answer(4);
    popups.Answer(0);
    EXPECT_EQ(ShowPopupMenu(PrintMenu()), 4);
    EXPECT_EQ(ShowPopupMenu(PrintMenu()), 0);
    EXPECT_EQ(ShowPopupMenu(PrintMenu()), -1);  // closed with no choice
    ASSERT_EQ(popups.requests.size(), 3);
    EXPECT_EQ(popups.requests[0].menuName, "print_menu");
    EXPECT_EQ(popups.requests[0].entries.size(), 5);
    EXPECT_EQ(popups.requests[0].entries[4].caption, "First Driver &Certificate");
    EXPECT_TRUE(popups.requests[0].entries[4].checked);
}

TEST(PopupMenu, AnswersNoEntryCouldGiveAreNone)
{
    PopupRecorder popups;
    // Invisible, separator, disabled, out of range below and above.
    for (const int answer : {1, 2, 3, -5, 5}) {
        popups.Answer(answer);
        EXPECT_EQ(ShowPopupMenu(PrintMenu()), -1) << answer;
    }
}

TEST(PopupMenu, RealMenuShowsTheEntriesAndReturnsTheChosenIndex)
{
    QWidget window;
    window.show();
    WhenShown([](QWidget* w) {
        auto* menu = qobject_cast<QMenu*>(w);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "print_menu");
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 4);  // the hidden entry is left out
        EXPECT_EQ(actions[0]->text(), "Complete &Record");
        EXPECT_TRUE(actions[1]->isSeparator());
        EXPECT_FALSE(actions[2]->isEnabled());
        EXPECT_TRUE(actions[3]->isChecked());
        menu->setActiveAction(actions[3]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(ShowPopupMenu(PrintMenu(), &window), 4);

    WhenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(ShowPopupMenu(PrintMenu(), &window), -1);
}

TEST(FileDialog, RecorderSeesTheWholeRequest)
{
    FileDialogRecorder dialogs;
    dialogs.Answer("/tmp/club/Seq3.txt");
    FileDialogRequest r;
    r.title = "Select Sequence File";
    r.folder = "/tmp/club";
    r.filter = "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*";
    r.fileName = "/tmp/club/Seq1.txt";
    r.selectedFilter = "CSV (*.csv)";
    r.mustExist = true;
    r.defaultSuffix = "txt";
    EXPECT_EQ(AskFile(r), "/tmp/club/Seq3.txt");
    EXPECT_EQ(AskSaveFile("Save", "/tmp", "Txt (*.txt)|*.txt"), "");  // Cancel
    ASSERT_EQ(dialogs.requests.size(), 2);
    const FileDialogRequest& seen = dialogs.requests[0];
    EXPECT_FALSE(seen.save);
    EXPECT_EQ(seen.title, r.title);
    EXPECT_EQ(seen.fileName, r.fileName);
    EXPECT_EQ(seen.selectedFilter, r.selectedFilter);
    EXPECT_TRUE(seen.mustExist);
    EXPECT_EQ(seen.defaultSuffix, "txt");
    EXPECT_TRUE(dialogs.requests[1].save);
    EXPECT_EQ(dialogs.requests[1].title, "Save");
}

TEST(FileDialog, PipeFiltersBecomeQtFilters)
{
    QString selected = "CSV (*.csv)";
    EXPECT_EQ(QtFileFilters("TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*", &selected),
              (QStringList{"TXT (*.txt)", "CSV (*.csv)", "All (*)"}));
    EXPECT_EQ(selected, "CSV (*.csv)");
    selected = "All (*.*)";
    QtFileFilters("Txt|*.txt;*.text|All (*.*)|*.*", &selected);
    EXPECT_EQ(selected, "All (*)");
    EXPECT_EQ(QtFileFilters("Txt|*.txt;*.text"), QStringList{"Txt (*.txt *.text)"});
    EXPECT_EQ(QtFileFilters("Text files (*.txt);;All files (*)"),
              (QStringList{"Text files (*.txt)", "All files (*)"}));
}

TEST(FileDialog, RealDialogHonoursTheRequestAndItsCloseBoxIsCancel)
{
    QTemporaryDir dir;
    QFile seq(dir.filePath("Seq1.txt"));
    ASSERT_TRUE(seq.open(QIODevice::WriteOnly));
    seq.close();
    FileDialogRequest r;
    r.title = "Select Sequence File";
    r.folder = dir.path();
    r.filter = "TXT (*.txt)|*.txt|CSV (*.csv)|*.csv|All (*.*)|*.*";
    r.fileName = "Seq1.txt";
    r.selectedFilter = "CSV (*.csv)";
    r.mustExist = true;
    r.defaultSuffix = "txt";

    WhenShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), r.title);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog->defaultSuffix(), "txt");
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{"TXT (*.txt)", "CSV (*.csv)", "All (*)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "CSV (*.csv)");
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "Seq1.txt");
        dialog->close();  // the close box
    });
    EXPECT_EQ(AskFile(r), "");

    // A typed name without a suffix gets the default suffix.
    WhenShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("Seq1");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(QFileInfo(AskFile(r)).canonicalFilePath(),
              QFileInfo(dir.filePath("Seq1.txt")).canonicalFilePath());

    // A preset name in a folder that does not exist: an empty name box.
    r.fileName = dir.filePath("gone/Seq1.txt");
    r.save = true;
    WhenShown([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("fileNameEdit")->text(), "");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(AskFile(r), "");
}

// A question whose Yes throws away what was raced opens with No as its default and
// focused button: Enter, Space or Esc given in haste (or a key pressed twice: the
// first answers) keep everything; only a deliberate Yes (a click, or Alt+Y as the
// end-to-end tests press it) says Yes; the box's close box is No.
TEST(MessageBox, RealBoxOfADeletingQuestionAnswersNoToEveryHastyKey)
{
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> act;
        MsgResult answer;
    };
    // The key goes where the keyboard sends it: the focused button (the box itself
    // where nothing in it has the focus).
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QMessageBox* box) {
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, k, m);
        };
    };
    const Case cases[] = {
        {"Return", key(Qt::Key_Return), MsgResult::No},
        {"Enter", key(Qt::Key_Enter, Qt::KeypadModifier), MsgResult::No},
        {"Space", key(Qt::Key_Space), MsgResult::No},
        {"Esc", key(Qt::Key_Escape), MsgResult::No},
        {"close box", [](QMessageBox* box) { box->close(); }, MsgResult::No},
        {"click on Yes", [](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); },
         MsgResult::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhenShown([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            QAbstractButton* no = box->button(QMessageBox::No);
            EXPECT_EQ(box->defaultButton(), no);
            EXPECT_EQ(box->focusWidget(), no);
            c.act(box);
            if (box->isVisible()) {
                ADD_FAILURE() << "the box stayed open";
                box->close();
            }
        });
        EXPECT_EQ(ShowMessage("1 stored heat will be taken out of the sequence", "Sequence Not Completed",
                              MsgButtons::YesNoDefaultNo, MsgIcon::None),
                  c.answer);
    }
}
