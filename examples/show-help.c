/* show-help FILE N K: writes message K of help file FILE, which has N
 * entries, to standard output as its bytes, and exits as
 * quillix-inspect FILE N K does: 0 when the message is written; 1 when the
 * entry has no text to read or the file is shorter than its table; 2 for a
 * usage error, a file that cannot be read, or a failed write.
 * Build it with
 *   cc show-help.c $(pkg-config --cflags --libs quillix-help) -o show-help
 */
#include <errno.h>
#include <quillix/help.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A whole number from low to high in digits alone, or -1. */
static long number(const char *text, long low, long high) {
  char *end;
  long value;

  if (*text < '0' || *text > '9') return -1;
  errno = 0;
  value = strtol(text, &end, 10);
  return *end == '\0' && errno == 0 && value >= low && value <= high ? value : -1;
}

int main(int argc, char **argv) {
  qxh_file *help;
  const char *bytes;
  size_t length;
  qxh_status status;
  long count = argc == 4 ? number(argv[2], 0, QXH_COUNT_MAX) : -1;
  long k = count > 0 ? number(argv[3], 1, count) : -1;

  if (k < 0) {
    fprintf(stderr, "usage: show-help FILE N K, with N from 0 to %u and K from 1 to N\n", QXH_COUNT_MAX);
    return 2;
  }
  status = qxh_open(argv[1], (unsigned)count, &help);
  if (status != QXH_OK) {
    /* A system call's failure has the host's reason in errno. */
    fprintf(stderr, "show-help: %s: %s\n", argv[1],
            status == QXH_ERR_SYSTEM ? strerror(errno) : qxh_status_name(status));
    return status == QXH_ERR_SHORT_TABLE ? 1 : 2;
  }
  status = qxh_message(help, (unsigned)k, &bytes, &length);
  if (status != QXH_OK) {
    fprintf(stderr, "show-help: %s: message %ld: %s\n", argv[1], k, qxh_status_name(status));
    qxh_close(help);
    return 1;
  }
  if (fwrite(bytes, 1, length, stdout) != length || fflush(stdout) != 0) {
    fprintf(stderr, "show-help: standard output: %s\n", strerror(errno));
    qxh_close(help);
    return 2;
  }
  qxh_close(help);
  return 0;
}
