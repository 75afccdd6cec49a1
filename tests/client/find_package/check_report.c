/* Checks the report on standard input with vurna_check() and prints the
 * error list; status 1 when a command was rejected, 2 when the check
 * failed. */
#include <stdio.h>
#include <stdlib.h>
#include <vurna-client.h>

int main(void) {
  char text[4096];
  size_t length = fread(text, 1, sizeof text, stdin);
  char *errors = NULL;
  long long rejected = vurna_check(text, length, &errors);
  if (rejected < 0) {
    fprintf(stderr, "check-report: vurna_check failed\n");
    return 2;
  }
  fputs(errors, stdout);
  free(errors);
  return rejected > 0;
}
