// Open, Save and Print through the scripted dialogs.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/preview_fixture.h"
#include "report/report_file.h"
#include "tests/support/qt_temp_folder.h"

namespace vurna::test {
namespace {

using CommandsTest = PreviewTest;

// Both the Open and the Save tests compare the dialog's filter with this string. It alternates
// descriptions and patterns between vertical bars, and both commands must pass it unchanged.
const QString kFilter = QStringLiteral("Report Files (*.VRN)|*.VRN|All Files (*.*)|*.*");

TEST_F(CommandsTest, OpenDialogSettingsAndCancel) {
  open_window();
  window->PVW_command(1, "PRINT(kept)");
  window->PVW_printpag(1);
  // QImage::cacheKey changes whenever the image is modified or replaced. An equal key after the
  // cancel therefore shows the sheet was not redrawn.
  const qint64 sheet_before = window->view().surface().image().cacheKey();
  dialogs.file_answers.push_back(cancel_file());
  QTest::mouseClick(child<QPushButton>("b_open"), Qt::LeftButton);
  // Exactly one dialog was shown. Open is not a save dialog, and with no file opened yet it starts
  // in the application's folder.
  ASSERT_EQ(dialogs.file_dialogs.size(), 1u);
  const ShownFileDialog& d = dialogs.file_dialogs[0];
  EXPECT_FALSE(d.save);
  EXPECT_EQ(d.settings.title, QStringLiteral("Open File ..."));
  EXPECT_EQ(d.settings.filter, kFilter);
  EXPECT_EQ(d.settings.default_suffix, QStringLiteral("VRN"));
  EXPECT_EQ(d.settings.directory, QCoreApplication::applicationDirPath());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(window->report().item_count(), 1);
  EXPECT_TRUE(window->report_path().isEmpty());
  EXPECT_EQ(window->view().surface().image().cacheKey(), sheet_before);
  // Both ways into the command, the button and the menu action, must be enabled again once the
  // dialog is gone.
  EXPECT_TRUE(child<QPushButton>("b_open")->isEnabled());
  EXPECT_TRUE(child<QAction>("m_open")->isEnabled());
}

TEST_F(CommandsTest, OpenDisablesItsButtonWhileTheDialogIsUp) {
  open_window();
  bool button_enabled = true, item_enabled = true;
  // The hook runs while the scripted file dialog is up, so the two flags record the controls'
  // state in the middle of the command. The checks after the call show the controls are enabled
  // again.
  dialogs.during_file_dialog = [&] {
    button_enabled = child<QPushButton>("b_open")->isEnabled();
    item_enabled = child<QAction>("m_open")->isEnabled();
  };
  window->PVW_openfile();
  EXPECT_FALSE(button_enabled);
  EXPECT_FALSE(item_enabled);
  EXPECT_TRUE(child<QPushButton>("b_open")->isEnabled());
  EXPECT_TRUE(child<QAction>("m_open")->isEnabled());
}

// The window may be deleted while any of its dialogs or message boxes is
// up; it then does nothing more of the command, and nothing of it is
// touched afterwards.
TEST_F(CommandsTest, DeletingTheWindowWhileItsDialogIsUpEndsTheCommandThere) {
  // The text uses CR LF line ends, the form Save writes, as the new-name Save test shows. Reading
  // the file back is compared byte for byte with this text.
  const std::string old_text = "SETPAGE(80,60,VERTICAL)\r\nPRINT(old)\r\n";
  struct Row {
    const char* name;
    bool save;             // Save, else Open
    bool in_message_box;   // deleted in the message box, else in the file dialog
    FileChoice answer;
  };
  const QString existing = path(QStringLiteral("existing.VRN"));
  // Each row deletes the window at a different wait inside Open or Save. The failed-Open row makes
  // the error box the place of deletion. The overwrite row picks an existing file, so Save stops
  // to ask.
  const Row rows[] = {
      {"the Open dialog", false, false, accept_file(existing)},
      {"the Save dialog", true, false, accept_file(existing)},
      {"the failed Open's message", false, true, fail_file(QStringLiteral("broken"))},
      {"the overwrite question", true, true, accept_file(existing)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The file is rewritten before every row, so a write made by any earlier row cannot hide a
    // write made by this one.
    write_file(QStringLiteral("existing.VRN"), old_text);
    open_window();
    window->PVW_command(1, "PRINT(new)");
    dialogs.messages.clear();
    dialogs.file_answers = {r.answer};
    // Every queue and hook is reset for each row, because open_window builds a new window and an
    // earlier row's drop hook must not fire here. The answer Yes means that if Save went on past
    // the question, the file would be overwritten and the check on read_file would catch it.
    dialogs.message_answers = {QMessageBox::Yes};
    dialogs.during_file_dialog = {};
    dialogs.during_message_box = {};
    // Deleting the window from inside a hook must leave window null afterwards, which the first
    // check after the command looks for.
    auto drop = [this] { delete window.data(); };
    if (r.in_message_box) dialogs.during_message_box = drop;
    else dialogs.during_file_dialog = drop;
    if (r.save) window->PVW_savefile();
    else window->PVW_openfile();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(read_file(existing), old_text) << "the file was written after all";
    // Only the message-box rows show a message. A deletion in the file dialog ends the command
    // before any message can appear.
    EXPECT_EQ(dialogs.messages.size(), r.in_message_box ? 1u : 0u);
    // No busy cursor may be left behind when the command stops early.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// A dialog failure's own description becomes the message text, unchanged, in a warning box whose
// only button is OK.
TEST_F(CommandsTest, OpenFailureShowsTheDescription) {
  open_window();
  dialogs.file_answers.push_back(fail_file(QStringLiteral("The dialog broke")));
  child<QAction>("m_open")->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const ShownMessage& m = dialogs.messages[0];
  EXPECT_EQ(m.title, QStringLiteral("Error"));
  EXPECT_EQ(m.text, QStringLiteral("The dialog broke"));
  EXPECT_EQ(m.icon, QMessageBox::Warning);
  EXPECT_EQ(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(child<QPushButton>("b_open")->isEnabled());
  EXPECT_TRUE(window->report_path().isEmpty());
}

TEST_F(CommandsTest, OpenReadsTheChosenFile) {
  open_window();
  const QString file = write_file(QStringLiteral("JOB1.VRN"), pages_report(2));
  dialogs.file_answers.push_back(accept_file(file));
  window->PVW_openfile();
  EXPECT_EQ(window->report_path(), file);
  EXPECT_EQ(window->report().page_count(), 2);
  // The page label carries two leading spaces before "Page".
  EXPECT_EQ(child<QLineEdit>("B_pag")->text(), QStringLiteral("  Page 1/2"));
  EXPECT_EQ(dialogs.dialogs_run, 0);
  // The next dialog opens in the folder of the last file.
  window->PVW_openfile();
  EXPECT_EQ(dialogs.file_dialogs.back().settings.directory, QFileInfo(file).absolutePath());
}

TEST_F(CommandsTest, OpenAFileThatCannotBeReadKeepsEverything) {
  open_window();
  window->PVW_command(1, "PRINT(kept)");
  // FOO is counted as an error and not as an item. The kept report therefore has one item and one
  // error, the two values checked after each failed Open.
  window->PVW_command(2, "FOO");
  // There are two bad choices: a file that does not exist, and the test folder itself, which
  // exists but is a folder.
  for (const QString& bad : {path(QStringLiteral("MISSING.VRN")), qt_path(dir_)}) {
    SCOPED_TRACE(bad.toStdString());
    dialogs.messages.clear();
    dialogs.file_answers.push_back(accept_file(bad));
    window->PVW_openfile();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(dialogs.messages[0].text.contains(bad));
    EXPECT_GT(dialogs.messages[0].text.size(), bad.size() + 5) << "the reason is given";
    // The busy pointer is already off when the error box opens.
    EXPECT_FALSE(dialogs.messages[0].busy_pointer);
    EXPECT_EQ(window->report().item_count(), 1);
    EXPECT_EQ(window->report().error_count(), 1);
    EXPECT_TRUE(child<QPushButton>("b_open")->isEnabled());
  }
}

// A new name shows no question. The commas inside PRINTAT's text are saved as typed, and each
// command line ends in CR LF.
TEST_F(CommandsTest, SaveToANewNameAsksNothing) {
  open_window();
  window->PVW_command(1, "SETPAGE(80,60,VERTICAL)");
  window->PVW_command(2, "PRINTAT(40,Sum, Total)");
  const QString file = path(QStringLiteral("NEW.VRN"));
  dialogs.file_answers.push_back(accept_file(file));
  QTest::mouseClick(child<QPushButton>("b_save"), Qt::LeftButton);
  ASSERT_EQ(dialogs.file_dialogs.size(), 1u);
  EXPECT_TRUE(dialogs.file_dialogs[0].save);
  EXPECT_EQ(dialogs.file_dialogs[0].settings.title, QStringLiteral("Save File ..."));
  EXPECT_EQ(dialogs.file_dialogs[0].settings.filter, kFilter);
  EXPECT_EQ(dialogs.file_dialogs[0].settings.default_suffix, QStringLiteral("VRN"));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(read_file(file), "SETPAGE(80,60,VERTICAL)\r\nPRINTAT(40,Sum, Total)\r\n");
  EXPECT_EQ(window->report_path(), file);
}

TEST_F(CommandsTest, SaveOverAnExistingFileAsksFirst) {
  open_window();
  window->PVW_command(1, "PRINT(new)");
  // The file sits in a subfolder, so the check on the question's text shows it names only the
  // file, not its folder.
  QDir(qt_path(dir_)).mkdir(QStringLiteral("sub"));
  const QString file = write_file(QStringLiteral("sub/JOB1.VRN"), "old contents");
  struct Case { QMessageBox::StandardButton answer; bool written; };
  // No runs first and must leave the old contents and no path. Yes then finds the file still
  // there, asks again, writes the report's own file text and takes the path.
  for (const Case c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
    dialogs.messages.clear();
    dialogs.file_answers.push_back(accept_file(file));
    dialogs.message_answers.push_back(c.answer);
    window->PVW_savefile();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const ShownMessage& m = dialogs.messages[0];
    EXPECT_EQ(m.title, QStringLiteral("Atention !"));
    EXPECT_EQ(m.text, QStringLiteral("'JOB1.VRN' allready exists \n\nDo you want to overwrite it ? ......"));
    EXPECT_EQ(m.icon, QMessageBox::Question);
    EXPECT_EQ(m.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(m.busy_pointer) << "the hourglass stays on while asking";
    // The hourglass was on while the question was up, yet none is left once Save returns.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (c.written) {
      EXPECT_EQ(read_file(file), report_file_text(window->report()));
      EXPECT_EQ(window->report_path(), file);
    } else {
      EXPECT_EQ(read_file(file), "old contents");
      EXPECT_TRUE(window->report_path().isEmpty());
    }
  }
}

// Cancel shows nothing, and a dialog failure shows its own description as a warning. In neither
// case is the chosen file created or the path set.
TEST_F(CommandsTest, SaveCancelledOrFailedWritesNothing) {
  open_window();
  const QString file = path(QStringLiteral("NOT.VRN"));
  dialogs.file_answers.push_back(cancel_file());
  window->PVW_savefile();
  EXPECT_TRUE(dialogs.messages.empty());
  dialogs.file_answers.push_back(fail_file(QStringLiteral("No room")));
  window->PVW_savefile();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No room"));
  EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(window->report_path().isEmpty());
}

TEST_F(CommandsTest, SaveThatCannotWriteNamesTheFileAndKeepsTheOldOne) {
  open_window();
  window->PVW_command(1, "PRINT(new)");
  const QString blocker = write_file(QStringLiteral("plain-file"), "x");
  const QString inside = blocker + QStringLiteral("/JOB.VRN");  // a folder that is a file
  dialogs.file_answers.push_back(accept_file(inside));
  window->PVW_savefile();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(dialogs.messages[0].text.contains(inside));
  EXPECT_FALSE(dialogs.messages[0].busy_pointer);
  // The blocking file keeps its one byte and stays the only file in the folder, hidden ones
  // included. So no partial or temporary file is left behind.
  EXPECT_EQ(read_file(blocker), "x");
  EXPECT_EQ(QDir(qt_path(dir_)).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// One window opens the printer dialog three times, through the menu action, the button and
// print_report. The counter reaching 3 shows each way opens the dialog.
TEST_F(CommandsTest, PrintThroughThePrinterDialog) {
  open_window();
  window->PVW_command(1, "PRINT(to paper)");
  const QString pdf = path(QStringLiteral("printed.pdf"));

  // A cancelled print writes nothing and shows no message.
  dialogs.printer_answer = {DialogOutcome::Cancelled, {}};
  child<QAction>("m_print")->trigger();
  EXPECT_EQ(dialogs.printer_dialogs, 1);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(QFileInfo::exists(pdf));

  dialogs.printer_answer = {DialogOutcome::Failed, "No printer is installed"};
  QTest::mouseClick(child<QPushButton>("b_print"), Qt::LeftButton);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
  EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("No printer is installed"));
  EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
  EXPECT_FALSE(QFileInfo::exists(pdf));

  dialogs.printer_answer = {DialogOutcome::Accepted, {}};
  window->print_report();
  EXPECT_EQ(dialogs.printer_dialogs, 3);
  // The message count is still 1, so an accepted print adds no message. The PDF exists and holds
  // the %PDF marker.
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_NE(read_file(pdf).find("%PDF"), std::string::npos);
}

}  // namespace
}  // namespace vurna::test
