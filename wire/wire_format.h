// The conversation wire format: UTF-8 text, one message per line. Lines end
// as report file lines do: CR LF, LF or CR alone; an empty line is no
// message and is passed over. A command text is decoded as a report file's
// line is: valid UTF-8 is UTF-8, anything else Windows-1252, and a leading
// byte-order mark is dropped.
//
//   client: OPEN <topic>        server: OK, or REFUSED <reason> and the end
//   client: FOLDER <folder>     (no answer; after OPEN, any number of
//                               times) the absolute folder, as bytes, in
//                               which later PICTURE commands' relative
//                               names are taken; without one, or after an
//                               empty one, VURNA takes them in its own
//                               working folder
//   client: EXEC <command text> (no answer)
//   client: CLOSE               server: OK <n>, n the EXEC messages received
//   client: CLOSE WINDOW        server: OK <n> <w>, w the number of the
//                               window the conversation filled, as its
//                               title shows it ("(w) VURNA 1.0"); 0 when
//                               the user closed that window meanwhile
//   client: SHOW                server: OK, and the end (instead of OPEN: a
//                               second vurna started from the desktop asks
//                               the one that serves to bring its main
//                               window up)
//
// A line longer than kMaxLineBytes, a conversation past its budget, or any
// other message, is answered with ERROR <reason>; the conversation then
// closes as at CLOSE. A UTF-8 byte-order mark at the start of a line is
// dropped.
//
// Both ends build and read their lines here: the server (app/), the client
// library (client/) and through it vurna-send. Plain C++ so that the parser
// can be exercised without a window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/line_splitter.h"

namespace vurna::wire {

inline constexpr std::string_view kServiceName = "VURNA";
// The message and answer words.
inline constexpr std::string_view kOpen = "OPEN";
inline constexpr std::string_view kExec = "EXEC";
inline constexpr std::string_view kClose = "CLOSE";
inline constexpr std::string_view kShow = "SHOW";
inline constexpr std::string_view kFolder = "FOLDER";
// The word after CLOSE that asks for the window's number.
inline constexpr std::string_view kWindow = "WINDOW";
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kRefused = "REFUSED";
inline constexpr std::string_view kError = "ERROR";
inline constexpr std::string_view kTopic = "System";
// Longest line content accepted, without its CR LF or LF (the bound that
// report files share).
using vurna::kMaxLineBytes;
// Longest command an EXEC line can carry: the line less "EXEC ".
inline constexpr size_t kMaxCommandBytes = kMaxLineBytes - kExec.size() - 1;
// Longest folder a FOLDER line can carry.
inline constexpr size_t kMaxFolderBytes = kMaxLineBytes - kFolder.size() - 1;

// Reasons the server gives after REFUSED and ERROR.
inline constexpr std::string_view kRefusedBusy = "busy";
inline constexpr std::string_view kRefusedTopic = "unknown topic";
inline constexpr std::string_view kRefusedWindows = "too many windows";
// What the windows hold leaves too little memory for another report.
inline constexpr std::string_view kRefusedMemory = "out of memory";
// The VURNA on a socket of the service manager's has ended its service
// (its main window closed) and ends with its last preview window.
inline constexpr std::string_view kRefusedEnded = "service ended";
inline constexpr std::string_view kErrorTooLong = "line too long";
inline constexpr std::string_view kErrorUnknown = "unknown message";
inline constexpr std::string_view kErrorNotOpen = "no conversation open";
inline constexpr std::string_view kErrorAlreadyOpen = "conversation already open";
inline constexpr std::string_view kErrorIdle = "idle";
inline constexpr std::string_view kErrorTooMuch = "conversation too long";
inline constexpr std::string_view kErrorNoMemory = "out of memory";
// The conversation held the service past its bound while another client
// waited.
inline constexpr std::string_view kErrorHeld = "held too long";
// "ERROR bad folder: <why>" (folder_problem()).
inline constexpr std::string_view kErrorBadFolder = "bad folder";
// A VURNA started for a caller that cannot serve: "ERROR no display: ...",
// "ERROR already served: ...", "ERROR no service: ...".
inline constexpr std::string_view kErrorNoDisplay = "no display";
inline constexpr std::string_view kErrorAlreadyServed = "already served";
inline constexpr std::string_view kErrorNoService = "no service";

enum class MessageKind { Open, Exec, Folder, Close, Show, Blank, Unknown };

struct Message {
  MessageKind kind = MessageKind::Unknown;
  // OPEN: the topic; EXEC: the command text exactly as sent; FOLDER: the
  // folder's bytes; CLOSE: "" or kWindow.
  std::string_view text;
};

// Reads one line (without its line end). Keywords are upper case; the text
// of OPEN and EXEC is everything after the first blank. "EXEC" alone carries
// an empty command. An empty line is Blank.
Message parse_message(std::string_view line);

// Whether the topic is served (compared without regard to case).
bool topic_served(std::string_view topic);

// Why a folder cannot be sent or taken ("" when it can): it must be an
// absolute path ("/..."), without a NUL byte, a CR or a LF, and fit in a
// line; or empty, which takes back the folder sent before. Its bytes need
// not be UTF-8: a folder is the file system's name.
std::string folder_problem(std::string_view folder);

// Whether a command may name a picture by a relative name, so that the
// folder of the client has to be known first: a PICTURE command (any case,
// blanks around) whose argument does not start with '/'. A client sends
// its folder before the first such command, and no FOLDER at all for a
// report without one (which any VURNA takes).
bool needs_folder(std::string_view command);

// The client's messages, each with its line end, appended to out. The
// caller keeps line ends out of the topic and the command, and checks the
// folder with folder_problem().
void append_open(std::string& out, std::string_view topic);
void append_exec(std::string& out, std::string_view command);
void append_folder(std::string& out, std::string_view folder);
void append_close(std::string& out, bool ask_window = false);
void append_show(std::string& out);

std::string answer_ok();
std::string answer_ok_count(int64_t n);
std::string answer_ok_count_window(int64_t n, int64_t window);
std::string answer_refused(std::string_view reason);
std::string answer_error(std::string_view reason);

enum class AnswerKind { Ok, OkCount, Refused, Error, Unknown };

struct Answer {
  AnswerKind kind = AnswerKind::Unknown;
  int64_t count = -1;       // OkCount: the number after OK (digits only)
  int64_t window = -1;      // OkCount after CLOSE WINDOW: the second number
  std::string_view reason;  // Refused, Error: the text after the word
};

// Reads one answer line (without its line end): "OK", "OK <n>",
// "OK <n> <w>", "REFUSED <reason>", "ERROR <reason>"; anything else is
// Unknown.
Answer parse_answer(std::string_view line);

// Cuts a byte stream into lines, with the bound above, by the line-end rule
// that report files follow.
using vurna::LineSplitter;

// The command text of an EXEC as the report takes it: the text rule of
// report files applied to the one line.
std::string command_text(std::string_view exec_text);

}  // namespace vurna::wire
