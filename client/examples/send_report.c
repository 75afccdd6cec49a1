/* Sends a three-line report to VURNA with libvurna-client. */
#include <stdio.h>
#include <vurna-client.h>

int main(void) {
  const char *commands[] = {"SETPAGE(80,60,VERTICAL)", "GOTOXY(10,5)", "PRINT(Total due)"};
  vurna_client *c = vurna_client_new();
  long long confirmed = -1;
  /* Ten seconds at most for each wait: a stopped VURNA never answers. */
  vurna_status s = c ? vurna_set_timeout(c, 10) : VURNA_SYSTEM;
  if (s == VURNA_OK) s = vurna_connect(c, NULL);
  if (s == VURNA_OK) s = vurna_open(c, NULL);
  for (size_t i = 0; s == VURNA_OK && i < sizeof commands / sizeof *commands; ++i)
    s = vurna_exec(c, commands[i]);
  if (s == VURNA_OK) s = vurna_close(c, &confirmed);
  if (s == VURNA_OK)
    printf("VURNA confirmed %lld commands\n", confirmed);
  else
    fprintf(stderr, "send-report: %s\n", c ? vurna_error(c) : "out of memory");
  vurna_client_free(c);
  return s == VURNA_OK ? 0 : 1;
}
