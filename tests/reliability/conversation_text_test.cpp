// What a conversation builds survives a report file: texts from a client
// that does not send UTF-8 are taken as Windows-1252, as report files are,
// so that saving and opening the report gives the same items back.
#include <fstream>
#include <iterator>

#include "app/conversation_intake.h"
#include "app/window_list.h"
#include "preview/f_print.h"
#include "report/page_setup.h"
#include "report/report_file.h"
#include "tests/support/app_harness.h"
#include "tests/support/temp_folder.h"

using namespace vurna;
using namespace vurna::test;

using ConversationText = ServerFixture;

TEST_F(ConversationText, EightBitTextIsReadAsWindows1252AndSurvivesAReportFile) {
  RawClient c(socket());
  c.send("OPEN System\n"
         "EXEC SETPAGE(80,60,VERTICAL)\n"
         "EXEC PRINT(caf\xe9 \x80 5)\n"           // Windows-1252
         "EXEC PRINT(\xe2\x82\xac 5, \xc3\xa9t\xc3\xa9)\n"  // UTF-8
         "EXEC PRINTAT(10,\xfc\xdf\xff)\n"
         "CLOSE\n");
  ASSERT_EQ(c.answer(), "OK");
  ASSERT_EQ(c.answer(), "OK 4");
  ASSERT_TRUE(idle());
  const Report& report = window(1)->report();
  ASSERT_EQ(report.item_count(), 3);
  EXPECT_EQ(report.item(1).arg1, "caf\xc3\xa9 \xe2\x82\xac 5");
  EXPECT_EQ(report.item(2).arg1, "\xe2\x82\xac 5, \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(report.item(3).arg1, "\xc3\xbc\xc3\x9f\xc3\xbf");

  TempFolder dir;
  const std::string file = dir.file("JOB.VRN");
  ASSERT_FALSE(write_report_file(file, report));
  StandInPrinter printer;
  Report back;
  ASSERT_FALSE(read_report_file(file, back, printer));
  EXPECT_EQ(back.error_count(), 0);
  ASSERT_EQ(back.item_count(), report.item_count());
  for (int32_t i = 1; i <= report.item_count(); ++i) {
    EXPECT_EQ(back.item(i).kind, report.item(i).kind) << i;
    EXPECT_EQ(back.item(i).arg1, report.item(i).arg1) << i;
    EXPECT_EQ(back.item(i).arg2, report.item(i).arg2) << i;
  }
}

TEST_F(ConversationText, TheWireFollowsTheFileRuleForLineEndsAndCharacters) {
  // The same commands, once as a report file and once sent: a byte-order
  // mark, CR CR LF, lone CRs, UTF-8 beside a Windows-1252 line.
  const std::string lines[] = {
      "\xEF\xBB\xBFSETPAGE(80,60,VERTICAL)", "PRINT(caf\xC3\xA9)", "PRINT(cr\xE8me)", "PAGE",
      "PRINT(\xE2\x82\xAC)"};
  const std::string ends[] = {"\r\r\n", "\r", "\n", "\r", "\r"};
  std::string file_text, wire_text = "OPEN System\r";
  for (size_t i = 0; i < std::size(lines); ++i) {
    file_text += lines[i] + ends[i];
    wire_text += "EXEC " + lines[i] + ends[i];
  }
  wire_text += "CLOSE\r\n";
  RawClient c(socket());
  c.send(QByteArray::fromStdString(wire_text));
  ASSERT_EQ(c.answer(), "OK");
  ASSERT_EQ(c.answer(), "OK 5");
  ASSERT_TRUE(idle());
  const Report& sent = window(1)->report();

  TempFolder dir;
  const std::string file = dir.file("MIXED.VRN");
  {
    std::ofstream out(file, std::ios::binary);
    out << file_text;
  }
  StandInPrinter printer;
  Report read;
  ASSERT_FALSE(read_report_file(file, read, printer));
  for (const Report* r : {&sent, static_cast<const Report*>(&read)}) {
    EXPECT_EQ(r->error_count(), 0);
    EXPECT_EQ(r->page_width(), 80);
    EXPECT_EQ(r->page_count(), 2);
    ASSERT_EQ(r->item_count(), 4);
    EXPECT_EQ(r->item(1).arg1, "caf\xC3\xA9");
    EXPECT_EQ(r->item(2).arg1, "cr\xC3\xA8me");
    EXPECT_EQ(r->item(4).arg1, "\xE2\x82\xAC");
  }
}
