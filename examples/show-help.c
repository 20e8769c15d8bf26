/* show-help FILE N K: writes message K of help file FILE, which has N
 * entries, to standard output as its bytes. Build it with
 *   cc show-help.c $(pkg-config --cflags --libs quillix-help) -o show-help
 */
#include <quillix/help.h>
#include <stdio.h>
#include <stdlib.h>

/* A whole number from 0 to 65535, or -1. */
static long number(const char *text) {
  char *end;
  long value = strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && value >= 0 && value <= 65535 ? value : -1;
}

int main(int argc, char **argv) {
  qxh_file *help;
  const char *bytes;
  size_t length;
  qxh_status status;
  long count = argc == 4 ? number(argv[2]) : -1;
  long k = argc == 4 ? number(argv[3]) : -1;

  if (count < 0 || k < 0) {
    fprintf(stderr, "usage: show-help FILE N K\n");
    return 2;
  }
  status = qxh_open(argv[1], (unsigned)count, &help);
  if (status != QXH_OK) {
    fprintf(stderr, "show-help: %s: %s\n", argv[1], qxh_status_name(status));
    return 2;
  }
  status = qxh_message(help, (unsigned)k, &bytes, &length);
  if (status != QXH_OK) {
    fprintf(stderr, "show-help: %s: message %ld: %s\n", argv[1], k, qxh_status_name(status));
    qxh_close(help);
    return 1;
  }
  if (fwrite(bytes, 1, length, stdout) != length || fflush(stdout) != 0) {
    perror("show-help: standard output");
    qxh_close(help);
    return 2;
  }
  qxh_close(help);
  return 0;
}
