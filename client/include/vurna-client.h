/* libvurna-client: hands a report to VURNA, the print-preview server of the
 * user's desktop session, as one conversation.
 *
 *   vurna_client *c = vurna_client_new();
 *   if (vurna_connect(c, NULL) == VURNA_OK && vurna_open(c, NULL) == VURNA_OK) {
 *     vurna_exec(c, "SETPAGE(80,60,VERTICAL)");
 *     vurna_exec(c, "PRINT(Total due)");
 *     vurna_close(c, NULL);
 *   }
 *   if (*vurna_error(c)) fprintf(stderr, "%s\n", vurna_error(c));
 *   vurna_client_free(c);
 *
 * Every call returns VURNA_OK or the status of its failure, and then
 * vurna_error() says in one line what failed and why. Before it sends a
 * byte, vurna_connect() checks that the runtime folder is a real folder of
 * the user's own that neither its group nor others may write to, and that
 * the server on the socket runs as the same user; otherwise it refuses
 * with VURNA_UNSAFE.
 *
 * A handle serves one thread at a time. After a conversation has ended
 * (closed, refused or broken), the same handle may connect again. Calls
 * block: vurna_open() and vurna_close() wait for VURNA's answer, which it
 * gives at once (it never waits for the user first). A VURNA that is
 * stopped or hangs would hold them without end: vurna_set_timeout() bounds
 * every wait.
 */
#ifndef VURNA_CLIENT_H
#define VURNA_CLIENT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VURNA_CLIENT_API __attribute__((visibility("default")))
#else
#define VURNA_CLIENT_API
#endif

/* The longest command text VURNA takes, in bytes: a line of 1 MiB on the
 * wire less the "EXEC " before the command. */
#define VURNA_MAX_COMMAND_BYTES 1048571

typedef enum vurna_status {
  VURNA_OK = 0,
  /* Nothing listens on the socket (no VURNA runs for this user). */
  VURNA_NO_SERVER = 1,
  /* The runtime folder or the server is not the user's own: nothing was
   * sent. */
  VURNA_UNSAFE = 2,
  /* Another conversation is open; try again later. The connection ended. */
  VURNA_BUSY = 3,
  /* VURNA refused the conversation for another reason (see
   * vurna_answer()). The connection ended. */
  VURNA_REFUSED = 4,
  /* The connection broke before VURNA answered. */
  VURNA_LOST = 5,
  /* VURNA answered with an ERROR, an answer that was not expected, or
   * confirmed another number of commands than were sent. */
  VURNA_BAD_ANSWER = 6,
  /* A command that with "EXEC " before it is longer than
   * VURNA_MAX_COMMAND_BYTES: it was not sent, and the conversation goes
   * on. */
  VURNA_TOO_LONG = 7,
  /* A call out of order (vurna_exec() before vurna_open() ...), or a text
   * that holds a line end (CR or LF): nothing was sent. */
  VURNA_MISUSE = 8,
  /* The system refused a resource (memory, a socket). */
  VURNA_SYSTEM = 9,
  /* VURNA did not take the connection, what was sent, or did not answer
   * within the time set by vurna_set_timeout(). The connection ended. */
  VURNA_TIMEOUT = 10
} vurna_status;

typedef struct vurna_client vurna_client;

/* A new handle, not connected; NULL when memory is short. */
VURNA_CLIENT_API vurna_client *vurna_client_new(void);
/* Ends a conversation still open without CLOSE (VURNA keeps the commands
 * that arrived) and frees the handle. NULL is allowed. */
VURNA_CLIENT_API void vurna_client_free(vurna_client *c);

/* Connects to the VURNA socket in folder, or in the user's runtime folder
 * when folder is NULL or empty, chosen as VURNA chooses it (vurna(1), THE
 * CONVERSATION SERVICE). Checks the folder and the server's user first. */
VURNA_CLIENT_API vurna_status vurna_connect(vurna_client *c, const char *folder);

/* Bounds every wait of the later calls on this handle to seconds: for the
 * server to take the connection (vurna_connect()), to take the commands
 * sent, and for each answer (vurna_open(), vurna_close()); past it the
 * call fails with VURNA_TIMEOUT and the connection ends. 0 (the default)
 * waits without limit. VURNA_MISUSE for a negative number or NaN. */
VURNA_CLIENT_API vurna_status vurna_set_timeout(vurna_client *c, double seconds);

/* Opens the conversation on topic ("System" when NULL). VURNA_BUSY when
 * another conversation is open. */
VURNA_CLIENT_API vurna_status vurna_open(vurna_client *c, const char *topic);

/* The folder in which VURNA takes the relative file names of the later
 * PICTURE commands sent on this handle, as fopen() takes a relative name:
 * by default the process's working folder at the time the command is sent.
 * folder: an absolute path (its bytes need not be UTF-8); NULL goes back
 * to the working folder; "" sends no folder, and VURNA takes the names in
 * its own working folder. May be called at any time; it holds for the
 * later conversations too. The folder goes to VURNA (a FOLDER message)
 * only before the first such command and when it has changed, so a report
 * without relative picture names reaches a VURNA older than this library
 * as before. VURNA_MISUSE for a relative folder or one holding a NUL byte,
 * CR or LF; VURNA_TOO_LONG when it does not fit in one line; the folder in
 * force then stays. */
VURNA_CLIENT_API vurna_status vurna_set_picture_folder(vurna_client *c, const char *folder);

/* Sends one printer command, such as "PRINT(Total due)". Commands are
 * buffered and VURNA does not answer them; a rejected command shows in the
 * window's error list, not here. */
VURNA_CLIENT_API vurna_status vurna_exec(vurna_client *c, const char *command);
/* The same for a command of length bytes that need not end in a NUL. */
VURNA_CLIENT_API vurna_status vurna_exec_n(vurna_client *c, const char *command, size_t length);

/* Closes the conversation and ends the connection. VURNA then shows the
 * report in a new preview window. confirmed (may be NULL) receives the
 * number of commands VURNA confirmed, -1 when it confirmed none. */
VURNA_CLIENT_API vurna_status vurna_close(vurna_client *c, long long *confirmed);

/* Closes the conversation as vurna_close() does, and asks VURNA for the
 * number of the window the conversation filled: the number its title
 * shows, "(2) VURNA 1.0" for 2, by which a person finds it; it changes
 * when the user closes a window before it. window (may be NULL) receives
 * it, 0 when the user closed that window while the conversation was open,
 * -1 when VURNA gave none. A VURNA older than this call answers
 * VURNA_BAD_ANSWER ("ERROR unknown message"); it has kept the commands and
 * shows the window all the same. */
VURNA_CLIENT_API vurna_status vurna_close_numbered(vurna_client *c, long long *confirmed,
                                                   int *window);

/* What the last failed call met, in one line; "" after a success. */
VURNA_CLIENT_API const char *vurna_error(const vurna_client *c);
/* The server's last answer line ("OK", "OK 3", "OK 3 2", "REFUSED busy", "ERROR
 * line too long" ...), without its line end; "" when there was none. */
VURNA_CLIENT_API const char *vurna_answer(const vurna_client *c);
/* The commands sent in the current or last conversation. */
VURNA_CLIENT_API long long vurna_sent(const vurna_client *c);
/* A status's name in lower case: "ok", "no_server", "unsafe", "busy",
 * "refused", "lost", "bad_answer", "too_long", "misuse", "system",
 * "timeout". */
VURNA_CLIENT_API const char *vurna_status_name(vurna_status status);

/* Checks a report in-process with VURNA's command language, as
 * "vurna-render --check" reads a report file: text holds length bytes of
 * commands, one a line. Nothing is sent. Returns the number of rejected
 * commands (0: VURNA takes every one), -1 when memory is short or text is
 * NULL with a length. errors (may be NULL) receives the error list as
 * vurna-render --check prints it, one line per rejected command: the line
 * as the window's error list shows it ("(n)" and the command), a TAB, the
 * message and LF; to be freed with free(). */
VURNA_CLIENT_API long long vurna_check(const char *text, size_t length, char **errors);

#ifdef __cplusplus
}
#endif

#endif
