// The conversation service end to end: real sockets, real vurna-send, real
// preview windows on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <string>

#include "app/conversation_intake.h"
#include "app/window_list.h"
#include "preview/f_error.h"
#include "preview/f_print.h"
#include "report/command.h"
#include "tests/support/app_harness.h"
#include "tests/support/temp_folder.h"

using namespace vurna;
using namespace vurna::test;

using Conversation = ServerFixture;

// Four commands go through vurna-send. PRIMT is not a known command, so it is rejected: it goes
// into the error list under its place in the conversation, and the other commands still reach the
// window.
TEST_F(Conversation, FillsANumberedWindowListsRejectedCommandsAndDrawsPageOne) {
  // Each "-c" adds one command line. The order of these lines gives the numbers the error list
  // shows, which makes PRIMT line (3).
  const ProcessResult r = run_send({"-c", "SETPAGE(80,60,VERTICAL)", "-c", "GOTOXY(10,5)",
                                    "-c", "PRIMT(Total due)", "-c", "PRINT(Total due)"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  F_PRINT* w = window(1);
  EXPECT_EQ(w->windowTitle(), "(1) VURNA 1.0");
  EXPECT_EQ(w->tag(), "1");
  EXPECT_TRUE(w->isVisible());
  // A single dialog is recorded, the error list, because exactly one command was rejected.
  ASSERT_EQ(dialogs_.dialogs.size(), 1u);
  EXPECT_EQ(dialogs_.dialogs[0].object_name, "F_error");
  EXPECT_EQ(dialogs_.dialogs[0].caption, "(1) ERROR");
  // Each list line is the command's number in the conversation followed by the command as it was
  // sent.
  EXPECT_EQ(dialogs_.dialogs[0].lines, QStringList{"(3)   PRIMT(Total due)"});
  EXPECT_EQ(w->report().error(1).message, kMsgUnrecognized);
  EXPECT_EQ(w->report().item_count(), 2);  // GOTOXY and PRINT
  EXPECT_EQ(w->view().current_page(), 1);
  EXPECT_TRUE(sheet_has_ink(*w));
}

// RawClient writes the wire messages itself and reads the server's answers one at a time. This
// shows the exact answer text that vurna-send hides.
TEST_F(Conversation, RawClientSeesTheWireAnswersAndEmptyConversationMakesAWindow) {
  RawClient c(socket());
  ASSERT_TRUE(c.connected());
  // The lowercase topic and the CRLF line end are both accepted here; other tests send "System"
  // with a bare line feed.
  c.send("OPEN system\r\n");
  EXPECT_EQ(c.answer(), "OK");
  // The window already exists once OPEN is answered, before any command has arrived.
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_EQ(window(1)->windowTitle(), "VURNA 1.0");  // numbered only at the close
  c.send("CLOSE\n");
  // The number in the CLOSE answer counts the EXEC messages received. It is 0 here, and 3 in the
  // next test, where an empty "EXEC " is counted too.
  EXPECT_EQ(c.answer(), "OK 0");
  EXPECT_TRUE(c.ended_by_server());
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  EXPECT_TRUE(dialogs_.dialogs.empty());
  EXPECT_EQ(window(1)->report().item_count(), 0);
}

TEST_F(Conversation, CommandTextIsPassedExactlyBlanksIncluded) {
  RawClient c(socket());
  // SETPAGE and the empty EXEC add no report item, so PRINT is the only one. Blanks before PRINT
  // and after its closing parenthesis are sent as well.
  c.send("OPEN System\nEXEC SETPAGE(80,60,VERTICAL)\nEXEC   PRINT( two  blanks )  \nEXEC \nCLOSE\n");
  EXPECT_EQ(c.answer(), "OK");
  EXPECT_EQ(c.answer(), "OK 3");
  ASSERT_TRUE(idle());
  const Report& rep = window(1)->report();
  ASSERT_EQ(rep.item_count(), 1);
  // The blanks inside the parentheses survive unchanged: the leading one, the doubled one and the
  // trailing one.
  EXPECT_EQ(rep.item(1).arg1, " two  blanks ");
}

TEST_F(Conversation, SecondClientIsRefusedAtOnceThenAcceptedAfterTheFirstCloses) {
  RawClient first(socket());
  first.send("OPEN System\nEXEC SETPAGE(80,60,VERTICAL)\n");
  ASSERT_EQ(first.answer(), "OK");

  RawClient second(socket());
  second.send("OPEN System\n");
  // The second client is refused at once, without waiting, and the server ends its connection.
  EXPECT_EQ(second.answer(), "REFUSED busy");
  EXPECT_TRUE(second.ended_by_server());
  const ProcessResult refused = run_send({"-c", "PAGE"});
  // vurna-send without --wait turns the refusal into its own exit status and a single stderr line.
  EXPECT_EQ(refused.exit_code, 75);
  EXPECT_TRUE(refused.err.contains("another conversation is open")) << refused.err.toStdString();
  EXPECT_EQ(refused.err.count('\n'), 1);

  // A waiting client gets in once the first conversation is over.
  QProcess waiting;
  // With --wait this sender is not turned away for good: the checks below show it gets in once the
  // first conversation has closed.
  waiting.start(send_program(), {"--wait", "30", "-c", "PRINT(second)"});
  ASSERT_TRUE(waiting.waitForStarted());
  // Events are served for a while so that an early acceptance of the waiting sender would show up
  // as a second window.
  serve_events(300);
  EXPECT_EQ(windows().window_count(), 1);  // still refused
  first.send("EXEC PRINT(first)\nCLOSE\n");
  // The first conversation sent two EXEC messages, SETPAGE and PRINT(first), hence "OK 2".
  EXPECT_EQ(first.answer(), "OK 2");
  ASSERT_TRUE(wait_until([&] { return waiting.state() == QProcess::NotRunning; }));
  EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
  ASSERT_TRUE(idle());
  // Windows are numbered in the order their conversations were served: the first conversation's
  // window is 1 and the waiting sender's window is 2.
  ASSERT_EQ(windows().window_count(), 2);
  EXPECT_EQ(window(1)->report().item(1).arg1, "first");
  EXPECT_EQ(window(2)->report().item(1).arg1, "second");
  EXPECT_EQ(window(2)->windowTitle(), "(2) VURNA 1.0");
}

TEST_F(Conversation, ConsecutiveConversationsGetConsecutiveNumbers) {
  for (int i = 1; i <= 3; ++i) {
    // Each run is a whole conversation; idle() is asserted before the next one starts.
    const ProcessResult r = run_send({"-c", QString("PRINT(job %1)").arg(i)});
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    ASSERT_TRUE(idle());
  }
  ASSERT_EQ(windows().window_count(), 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(window(i)->windowTitle(), QString("(%1) VURNA 1.0").arg(i));
    EXPECT_EQ(window(i)->report().item(1).arg1, QString("job %1").arg(i).toStdString());
  }
}

TEST_F(Conversation, ClientGoneWithoutCloseKeepsWhatArrivedAndFreesTheService) {
  RawClient c(socket());
  // The last line has no line feed, so it is never a complete message, and only two EXECs can be
  // executed.
  c.send("OPEN System\nEXEC PRINT(one)\nEXEC PRINT(two)\nEXEC PRINT(unfinis");
  ASSERT_EQ(c.answer(), "OK");
  // The test drops the connection only after both complete lines have been executed, so the item
  // count checked below is fixed.
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() == 2; }));
  c.drop();
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  EXPECT_EQ(window(1)->report().item_count(), 2);  // the unfinished line is not a message
  EXPECT_TRUE(window(1)->isVisible());
  // Without CLOSE the service is still freed, and the next sender is accepted.
  EXPECT_EQ(run_send({"-c", "PRINT(next)"}).exit_code, 0);
  EXPECT_TRUE(idle());
  EXPECT_EQ(windows().window_count(), 2);
}

TEST_F(Conversation, KilledSenderLeavesAWindowWithWhatArrived) {
  // A sender that streams as long as its input lasts (vurna-send reads all
  // of its input first).
  QProcess sender;
  // socat streams its stdin to the socket as it reads it, unlike vurna-send, which reads all of
  // its input before sending.
  sender.start("socat", {"-u", "-", QString::fromStdString("UNIX-CONNECT:" + socket())});
  ASSERT_TRUE(sender.waitForStarted());
  QByteArray lines = "OPEN System\n";
  // 20000 lines make sure the sender is still streaming when it is killed.
  for (int i = 0; i < 20000; ++i) lines += "EXEC PRINT(line " + QByteArray::number(i) + ")\n";
  sender.write(lines);  // stdin stays open: the sender is still sending
  // The kill waits until at least one command has run, so the window cannot be empty.
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() > 0; }));
  ::kill(static_cast<pid_t>(sender.processId()), SIGKILL);
  ASSERT_TRUE(wait_until([&] { return sender.state() == QProcess::NotRunning; }));
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  const int64_t got = window(1)->report().item_count();
  EXPECT_GT(got, 0);
  // The window holds exactly the commands the intake executed: nothing executed is lost, and
  // nothing half received is added.
  EXPECT_EQ(got, main_->intake().execute_count());
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
}

TEST_F(Conversation, OwnWindowClosedMidwayDropsLaterCommandsAndTouchesNoOtherWindow) {
  // This window is opened before the conversation, so the conversation's own window is window 2.
  main_->m_new_click();  // window 1, not the conversation's
  RawClient c(socket());
  c.send("OPEN System\nEXEC PRINT(a)\n");
  ASSERT_EQ(c.answer(), "OK");
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() == 1; }));
  // The conversation's own window is closed while its conversation is still open.
  window(2)->close();
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 1; }));
  c.send("EXEC PRINT(b)\nEXEC PRINT(c)\nCLOSE\n");
  // Commands that arrive after the window is gone are still counted in the CLOSE answer, even
  // though they go nowhere.
  EXPECT_EQ(c.answer(), "OK 3");
  ASSERT_TRUE(idle());
  EXPECT_EQ(windows().window_count(), 1);
  // None of the later commands went into the remaining, unrelated window.
  EXPECT_EQ(window(1)->report().item_count(), 0);
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  EXPECT_EQ(run_send({"-c", "PRINT(next)"}).exit_code, 0);
}

// Windows before the conversation's close: it keeps filling its own window,
// which is numbered by its place at the close.
TEST_F(Conversation, EarlierWindowClosedMidwayLeavesTheConversationOnItsOwnWindow) {
  // With two windows already open, the conversation's window becomes window 3.
  main_->m_new_click();
  main_->m_new_click();
  RawClient c(socket());
  c.send("OPEN System\nEXEC PRINT(a)\n");
  ASSERT_EQ(c.answer(), "OK");
  F_PRINT* own = window(3);
  ASSERT_TRUE(wait_until([&] { return main_->intake().execute_count() == 1; }));
  // Closing window 1 moves the conversation's window to number 2, as its tag shows at once.
  window(1)->close();
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 2; }));
  EXPECT_EQ(own->tag(), "2");
  // The window opened during the conversation goes after the conversation's window, as number 3.
  main_->m_new_click();  // a New Window during the conversation
  c.send("EXEC PRINT(b)\nCLOSE\n");
  EXPECT_EQ(c.answer(), "OK 2");
  ASSERT_TRUE(idle());
  // The conversation's window kept both PRINTs under its new number, and neither other window got
  // anything.
  ASSERT_EQ(window(2), own);
  EXPECT_EQ(own->windowTitle(), "(2) VURNA 1.0");
  EXPECT_EQ(own->report().item_count(), 2);
  EXPECT_EQ(window(1)->report().item_count(), 0);
  EXPECT_EQ(window(3)->report().item_count(), 0);
  EXPECT_EQ(window(3)->windowTitle(), "(3) VURNA 1.0");
}

TEST_F(Conversation, BadLinesGetErrorAndCloseTheConversationKeepingWhatArrived) {
  // For each case, sent follows an accepted OPEN; answer is the server's last answer; items is
  // what the window keeps.
  struct Case { const char* name; QByteArray sent; QString answer; int items; };
  // The argument alone is 1024 * 1024 bytes long. PRINT(tail) comes after it so the test can show
  // that nothing past the bad line is taken.
  const QByteArray long_line = "EXEC PRINT(" + QByteArray(1024 * 1024, 'x') + ")\nEXEC PRINT(tail)\n";
  // In every case only the lines before the bad line become items. The lines after it are never
  // executed, because the server ends the conversation.
  const std::vector<Case> cases = {
      {"a line over the bound", "EXEC PRINT(kept)\n" + long_line, "ERROR line too long", 1},
      {"an unknown message", "EXEC PRINT(kept)\nHELLO\nEXEC PRINT(after)\n",
       "ERROR unknown message", 1},
      {"a second opening", "OPEN System\n", "ERROR conversation already open", 0},
      {"a relative folder", "EXEC PRINT(kept)\nFOLDER jobs\nEXEC PRINT(after)\n",
       "ERROR bad folder: the folder is no absolute path (it must start with '/')", 1},
      {"a folder with a NUL byte", QByteArray("FOLDER /a\0b\nEXEC PRINT(after)\n", 26),
       "ERROR bad folder: the folder holds a NUL byte", 0},
      // A line feed ends the line: what follows it is no message.
      {"a folder with a line feed", "FOLDER /a\nb\nEXEC PRINT(after)\n", "ERROR unknown message", 0},
  };
  // n counts the windows: each case's conversation leaves one window, and the windows stay for the
  // whole test.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    RawClient client(socket());
    client.send("OPEN System\n");
    ASSERT_EQ(client.answer(), "OK");
    client.send(c.sent);
    EXPECT_EQ(client.answer(), c.answer);
    EXPECT_TRUE(client.ended_by_server());
    ASSERT_TRUE(idle());
    // Each bad line still closes the conversation the way CLOSE does, adding one numbered window.
    ASSERT_EQ(windows().window_count(), n);
    EXPECT_EQ(window(n)->report().item_count(), c.items);
    EXPECT_EQ(window(n)->windowTitle(), QString("(%1) VURNA 1.0").arg(n));
  }
}

TEST_F(Conversation, WrongOpeningsAreAnsweredAndOpenNoWindow) {
  struct Case { const char* name; QByteArray sent; QString answer; };
  // None of these lines comes after an accepted OPEN. The long case has no line feed at all: it is
  // 1024 * 1024 + 2 bytes of 'x'.
  const std::vector<Case> cases = {
      {"an unknown topic", "OPEN Topics\n", "REFUSED unknown topic"},
      {"a command first", "EXEC PAGE\n", "ERROR no conversation open"},
      {"a close first", "CLOSE\n", "ERROR no conversation open"},
      {"a folder first", "FOLDER /tmp\n", "ERROR no conversation open"},
      {"an unknown message", "HELLO\n", "ERROR unknown message"},
      {"a line over the bound", QByteArray(1024 * 1024 + 2, 'x'), "ERROR line too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient client(socket());
    client.send(c.sent);
    EXPECT_EQ(client.answer(), c.answer);
    EXPECT_TRUE(client.ended_by_server());
  }
  // After all six cases there is no window and no open conversation.
  EXPECT_EQ(windows().window_count(), 0);
  EXPECT_FALSE(main_->intake().conversation_open());
}

// FOLDER: relative picture names are taken in the client's folder, whatever
// bytes it holds (a comma, no UTF-8), while the error list names them as
// the client wrote them. A client without FOLDER keeps VURNA's own working
// folder for them.
TEST_F(Conversation, RelativePicturesAreTakenInTheClientsFolder) {
  TempFolder dir("vurna-folder");
  // Both folders get a logo.png, while own.png lies only in their parent folder.
  const std::string comma = dir.str() + "/jobs, 2026", latin = dir.str() + "/d\xe9p";
  for (const std::string& f : {comma, latin}) {
    std::filesystem::create_directories(f);
    write_picture(f + "/logo.png");
  }
  write_picture(dir.str() + "/own.png");
  RawClient client(socket());
  // FOLDER sets the folder for the EXECs that follow it: logo.png is found in the first folder,
  // gone.png and the absolute /nowhere/x.png are not found, and the second FOLDER switches to the
  // other folder for the last picture.
  client.send(QByteArray::fromStdString("OPEN System\nFOLDER " + comma + "\nEXEC PICTURE(logo.png)\n" +
                                        "EXEC PICTURE(gone.png)\nEXEC PICTURE(/nowhere/x.png)\n" +
                                        "FOLDER " + latin + "\nEXEC PICTURE(logo.png)\nCLOSE\n"));
  EXPECT_EQ(client.answer(), "OK");
  // Four EXEC messages were sent, so the answer is "OK 4"; only the two found pictures become
  // items.
  EXPECT_EQ(client.answer(), "OK 4");
  ASSERT_TRUE(idle());
  const Report& report = window(1)->report();
  ASSERT_EQ(report.item_count(), 2);
  // The item holds the folder's bytes and the name joined by '/'.
  EXPECT_EQ(std::string(report.item(1).arg1), comma + "/logo.png");
  EXPECT_EQ(std::string(report.item(2).arg1), latin + "/logo.png");
  ASSERT_EQ(report.error_count(), 2);
  // The error line names the picture as the client wrote it, numbered (2) because it is the second
  // EXEC.
  EXPECT_EQ(report.error(1).line_text, "(2)   PICTURE(gone.png)");
  EXPECT_EQ(report.error(1).message, "Can not find file 'gone.png'");
  EXPECT_EQ(report.error(2).message, "Can not find file '/nowhere/x.png'");

  // Without FOLDER: VURNA's working folder, as before there was one.
  const QString before = QDir::currentPath();
  // The working folder is moved to the temporary folder, so names without a FOLDER are resolved
  // there.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.str())));
  RawClient old(socket());
  old.send("OPEN System\nEXEC PICTURE(own.png)\nEXEC PICTURE(logo.png)\nCLOSE\n");
  EXPECT_EQ(old.answer(), "OK");
  EXPECT_EQ(old.answer(), "OK 2");
  ASSERT_TRUE(idle());
  // The working folder is put back at once, so later tests run where they started.
  QDir::setCurrent(before);
  const Report& own = window(2)->report();
  ASSERT_EQ(own.item_count(), 1);
  // Without FOLDER the item keeps the name as written, not a joined path.
  EXPECT_EQ(std::string(own.item(1).arg1), "own.png");
  ASSERT_EQ(own.error_count(), 1);
  // logo.png exists only in the subfolders, so it is not found in the working folder.
  EXPECT_EQ(own.error(1).message, "Can not find file 'logo.png'");
}

TEST_F(Conversation, IdleConnectionIsClosedAsAtClose) {
  // The idle limit is cut to 300 ms so the test does not wait long.
  main_->server().set_idle_limit(std::chrono::milliseconds(300));
  RawClient c(socket());
  c.send("OPEN System\nEXEC PRINT(kept)\n");
  ASSERT_EQ(c.answer(), "OK");
  // After the limit the server answers "ERROR idle" and ends the conversation. Its window is
  // numbered and keeps the command, just as after a CLOSE.
  EXPECT_EQ(c.answer(), "ERROR idle");
  ASSERT_TRUE(idle());
  EXPECT_EQ(window(1)->windowTitle(), "(1) VURNA 1.0");
  EXPECT_EQ(window(1)->report().item_count(), 1);
}

// The service is free again once the conversation has closed: its error
// list shows modal to its own window only, and the next conversation is
// served at once, while that list still shows.
TEST_F(Conversation, NextConversationIsServedWhileTheErrorListShows) {
  // Held dialogs stay open, so the error list can be found among the top-level widgets.
  dialogs_.hold_dialogs = true;
  const ProcessResult first = run_send({"-c", "NOPE(1)", "-c", "GOTOXY(10,10)", "-c", "PRINT(ok)"});
  ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
  ASSERT_TRUE(idle());
  // This gathers every visible top-level F_error dialog.
  const auto open_lists = [] {
    QList<QDialog*> lists;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "F_error" && w->isVisible()) lists << qobject_cast<QDialog*>(w);
    return lists;
  };
  ASSERT_TRUE(wait_until([&] { return open_lists().size() == 1; }));
  QPointer<QDialog> list = open_lists()[0];
  EXPECT_EQ(list->windowTitle(), "(1) ERROR");
  // Window modality with window 1 as parent blocks only that window, not the service or other
  // windows.
  EXPECT_EQ(list->windowModality(), Qt::WindowModal);
  EXPECT_EQ(list->parentWidget(), window(1));
  EXPECT_TRUE(sheet_has_ink(*window(1))) << "page 1 is drawn before the list shows";

  // This second conversation is served while the first error list is still open.
  const ProcessResult second = run_send({"-c", "WRONG(2)", "-c", "PRINT(two)"});
  ASSERT_EQ(second.exit_code, 0) << second.err.toStdString();
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 2);
  EXPECT_EQ(window(2)->report().item(1).arg1, "two");
  EXPECT_EQ(window(2)->windowTitle(), "(2) VURNA 1.0");
  EXPECT_TRUE(list && list->isVisible()) << "the first list still shows";
  ASSERT_EQ(open_lists().size(), 2);
  ASSERT_EQ(dialogs_.dialogs.size(), 2u);
  EXPECT_EQ(dialogs_.dialogs[1].caption, "(2) ERROR");
  // The second list carries its window's number, 2, and the failing command's own line number, 1.
  EXPECT_EQ(dialogs_.dialogs[1].lines, QStringList{"(1)   WRONG(2)"});

  list->close();  // O.K.: the list goes
  // QPointer becomes null once the dialog object is destroyed, so closing the list also destroys
  // it.
  EXPECT_TRUE(wait_until([&] { return list.isNull(); }));
}

// While an error list shows, other windows may close: the list keeps
// naming its own window by its new number and finds its messages there.
TEST_F(Conversation, OpenErrorListFollowsItsRenumberedWindow) {
  dialogs_.hold_dialogs = true;
  main_->m_new_click();
  ASSERT_EQ(run_send({"-c", "PRINT(fine)", "-c", "BROKEN(1)"}).exit_code, 0);
  ASSERT_TRUE(idle());
  F_PRINT* own = window(2);
  // The error list is a child of the window it reports on.
  F_error* list = own->findChild<F_error*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), "(2) ERROR");
  window(1)->close();
  ASSERT_TRUE(wait_until([&] { return windows().window_count() == 1; }));
  // Closing window 1 makes the conversation's window number 1, and the open list's caption and tag
  // follow that change.
  EXPECT_EQ(list->windowTitle(), "(1) ERROR");
  EXPECT_EQ(list->tag(), "1");
  // Selecting the first line shows its message, which is looked up in the renumbered window's
  // report.
  list->select_line(0);
  EXPECT_EQ(list->message_label()->text().toStdString(), kMsgUnrecognized);
}

TEST_F(Conversation, InvoiceThroughVurnaSendArrivesWhole) {
  const ProcessResult r = run_send({example("invoice.VRN")});
  ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
  ASSERT_TRUE(idle());
  ASSERT_EQ(windows().window_count(), 1);
  EXPECT_EQ(window(1)->report().error_count(), 0);
  // The example has more than 100 items. This checks that a large file arrives whole through
  // vurna-send, with no errors and no dialog.
  EXPECT_GT(window(1)->report().item_count(), 100);
  EXPECT_TRUE(dialogs_.dialogs.empty());
  EXPECT_TRUE(sheet_has_ink(*window(1)));
}
