/* The benchmark's floor: the least a program can do to make the help file
 * that quillix makes, with the system calls that job needs and no other.
 *
 *   floor                          reads the three answers from standard
 *                                  input and prints the dialogue's
 *                                  transcript, as quillix run redirected
 *   floor -n N -o OUT SOURCE       the same build from the command line, as
 *                                  quillix-build makes it: written beside
 *                                  OUT, flushed to the disk and renamed
 *                                  into place
 *
 * What it does, call by call:
 *   - one read of standard input for the answers (when it has no command
 *     line) and one write of the transcript quillix prints;
 *   - the source: open, fstat (the same-file test is decided on the open
 *     descriptor), a shared flock, reads of 64 KiB, close;
 *   - the help file: open without cutting it, fstat (refused when it is the
 *     source, before anything is cut), an exclusive flock, one ftruncate,
 *     then the placeholder and the copy in 512-byte blocks written in
 *     order, as the disk-full rule needs (what the disk took stays, the
 *     failure surfaces at the block that carries the file past a multiple
 *     of 512), the last partial block, one pwrite of the whole table over
 *     the placeholder, close.
 * The help file is kept open for the table instead of being reopened: the
 * table's records lie inside the file, so no disk-full rule applies to
 * them.
 *
 * From the command line it makes what quillix-build makes, call by call:
 * the source opened and described; the help file's name described (a
 * target that is the source is refused); a new file beside it created
 * exclusively; the placeholder and the copy in 64 KiB blocks; one pwrite
 * of the table; fsync; close; rename over the help file's name.
 *
 * The lines are split as quillix splits them: a carriage return ends a line
 * and a line feed directly after it is swallowed; a line feed elsewhere is
 * an ordinary byte, and so is a carriage return directly after a line feed
 * or a run of them; NUL bytes are dropped; byte 26 ends the source; bytes
 * left after the last line end, even NULs alone, make one more line. Every
 * line is written followed by CR LF. The table is kept in 16-bit words that
 * wrap, entry k being the offset 3 bytes into message k's marker line and
 * the length through its last text line.
 *
 * It is built for the benchmark only and handles what the benchmark gives
 * it: a count from 0 to 64, no line longer than quillix accepts. Anything
 * else ends it with status 2; a refused call ends it with status 1.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

enum { read_size = 64 * 1024, block_size = 512, max_messages = 64, slots = max_messages + 1 };

static void fail(const char* what) {
  fprintf(stderr, "floor: %s: %s\n", what, strerror(errno));
  exit(1);
}

static void refuse(const char* what) {
  fprintf(stderr, "floor: %s\n", what);
  exit(2);
}

/* Writes all of size bytes, or ends the run. */
static void write_all(int fd, const void* data, size_t size) {
  const char* bytes = data;
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      fail("write");
    }
    bytes += n;
    size -= (size_t)n;
  }
}

/* The help file's output: blocks written in order, of 512 bytes as quillix
 * writes them, of 64 KiB as quillix-build does. */
static int out_fd;
static unsigned char block[read_size];
static size_t block_used, used;

static void put(const void* data, size_t size) {
  const unsigned char* bytes = data;
  while (size > 0) {
    size_t take = block_used - used;
    if (take > size) take = size;
    memcpy(block + used, bytes, take);
    used += take;
    bytes += take;
    size -= take;
    if (used == block_used) {
      write_all(out_fd, block, block_used);
      used = 0;
    }
  }
}

/* The table, in 16-bit words that wrap on every addition. */
static uint16_t write_position, message_length, marker_count;
static uint16_t offsets[slots], lengths[slots];

/* Accounts for one copied line of length bytes whose first byte is first
 * (-1 for an empty line). */
static void add_line(size_t length, int first) {
  uint16_t line_length = (uint16_t)length;
  if (first == '/') {
    ++marker_count;
    if (marker_count < slots) offsets[marker_count] = (uint16_t)(write_position + 3);
    write_position = (uint16_t)(write_position + line_length + 2);
    message_length = (uint16_t)(line_length - 1);
    return;
  }
  write_position = (uint16_t)(write_position + line_length + 2);
  message_length = (uint16_t)(message_length + line_length + 2);
  if (marker_count < slots) lengths[marker_count] = (uint16_t)(message_length - 2);
}

/* The state of the line being read, carried across reads. */
static int in_line;        /* a byte (a NUL included) has been taken since the last line end */
static size_t line_length; /* bytes stored in the line */
static int first_byte = -1;
static int after_line_feed; /* the last stored byte was a line feed */
static int after_line_end;  /* a line just ended with a carriage return: a line feed is swallowed */

static void end_line(void) {
  put("\r\n", 2);
  add_line(line_length, first_byte);
  in_line = 0;
  line_length = 0;
  first_byte = -1;
  after_line_feed = 0;
}

static void store(const unsigned char* bytes, size_t size) {
  if (size == 0) return;
  if (first_byte < 0) first_byte = bytes[0];
  put(bytes, size);
  line_length += size;
  in_line = 1;
}

/* Copies one buffer of the source; returns 0 when a byte 26 ended it. */
static int copy_buffer(const unsigned char* p, const unsigned char* end) {
  /* Most buffers hold no NUL and no byte 26: then only CR and LF stop a run. */
  const int rare = memchr(p, 0, (size_t)(end - p)) != NULL || memchr(p, 26, (size_t)(end - p)) != NULL;
  while (p < end) {
    if (after_line_end) {
      after_line_end = 0;
      if (*p == '\n') {
        ++p;
        continue;
      }
    }
    const unsigned char* stop = memchr(p, '\r', (size_t)(end - p));
    if (stop == NULL) stop = end;
    const unsigned char* lf = memchr(p, '\n', (size_t)(stop - p));
    if (lf != NULL) stop = lf;
    if (rare) {
      for (const unsigned char* q = p; q < stop; ++q) {
        if (*q == 0 || *q == 26) {
          stop = q;
          break;
        }
      }
    }
    if (stop > p) {
      store(p, (size_t)(stop - p));
      after_line_feed = 0;
    }
    if (stop == end) break;
    const unsigned char b = *stop;
    p = stop + 1;
    if (b == 26) return 0;
    if (b == 0) {
      in_line = 1;
    } else if (b == '\r' && !after_line_feed) {
      end_line();
      after_line_end = 1;
    } else {
      store(&b, 1);
      after_line_feed = b == '\n';
    }
    if (line_length > 32766) refuse("a line longer than 32,766 bytes");
  }
  return 1;
}

/* Takes the next answer, up to a carriage return (a line feed right after it
 * is skipped), from the answers read. */
static char* next_answer(char** cursor, char* end) {
  char* start = *cursor;
  char* cr = memchr(start, '\r', (size_t)(end - start));
  if (cr == NULL) refuse("standard input ends before three answers");
  *cr = 0;
  *cursor = cr + 1;
  if (*cursor < end && **cursor == '\n') ++*cursor;
  return start;
}

static int parse_count(const char* text) {
  char* rest;
  long n = strtol(text, &rest, 10);
  if (*text == 0 || *rest != 0 || n < 0 || n > max_messages) refuse("the count must be 0 to 64");
  return (int)n;
}

int main(int argc, char** argv) {
  const char *source, *target;
  int count;
  int batch = 0;
  char beside[4096];
  if (argc == 1) {
    static char answers[4096];
    size_t filled = 0;
    for (;;) {
      ssize_t n = read(STDIN_FILENO, answers + filled, sizeof answers - 1 - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("read standard input");
      filled += (size_t)n;
      int lines = 0;
      for (size_t i = 0; i < filled; ++i) lines += answers[i] == '\r';
      if (n == 0 || lines >= 3 || filled == sizeof answers - 1) break;
    }
    char* cursor = answers;
    char* end = answers + filled;
    source = next_answer(&cursor, end);
    target = next_answer(&cursor, end);
    const char* count_text = next_answer(&cursor, end);
    count = parse_count(count_text);
    static char transcript[sizeof answers + 256];
    int length =
        snprintf(transcript, sizeof transcript,
                 "Quillix File Generation Utility\r\nby the Quillix developers\r\nApril 1988\r\n \r\n"
                 "Enter source file:%s\r\nEnter target file:%s\r\nEnter number of help messages:%s\r\n",
                 source, target, count_text);
    write_all(STDOUT_FILENO, transcript, (size_t)length);
  } else if (argc == 6 && strcmp(argv[1], "-n") == 0 && strcmp(argv[3], "-o") == 0) {
    count = parse_count(argv[2]);
    target = argv[4];
    source = argv[5];
    batch = 1;
  } else {
    refuse("usage: floor, or floor -n N -o OUT SOURCE");
  }

  int in_fd = open(source, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in_fd < 0) fail(source);
  struct stat source_st, target_st;
  if (fstat(in_fd, &source_st) != 0) fail("fstat");
  if (flock(in_fd, LOCK_SH | LOCK_NB) != 0) fail("flock");
  if (batch) {
    block_used = read_size;
    if (stat(target, &target_st) == 0 && target_st.st_dev == source_st.st_dev &&
        target_st.st_ino == source_st.st_ino) {
      refuse("the help file is the source");
    }
    snprintf(beside, sizeof beside, "%s.%ld.tmp", target, (long)getpid());
    out_fd = open(beside, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (out_fd < 0) fail(beside);
  } else {
    block_used = block_size;
    out_fd = open(target, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (out_fd < 0) fail(target);
    if (fstat(out_fd, &target_st) != 0) fail("fstat");
    if (target_st.st_dev == source_st.st_dev && target_st.st_ino == source_st.st_ino) {
      refuse("the help file is the source");
    }
    if (flock(out_fd, LOCK_EX | LOCK_NB) != 0) fail("flock");
    if (ftruncate(out_fd, 0) != 0) fail("ftruncate");
  }

  unsigned char placeholder[4 * max_messages];
  memset(placeholder, ' ', sizeof placeholder);
  put(placeholder, 4 * (size_t)count);
  write_position = (uint16_t)(4 * count);

  static unsigned char buffer[read_size];
  for (;;) {
    ssize_t n = read(in_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("read");
    if (n == 0 || !copy_buffer(buffer, buffer + n)) break;
  }
  if (in_line) end_line();
  if (used > 0) write_all(out_fd, block, used);

  unsigned char table[4 * max_messages];
  for (int k = 1; k <= count; ++k) {
    unsigned char* entry = table + 4 * (k - 1);
    entry[0] = (unsigned char)(offsets[k] & 0xFF);
    entry[1] = (unsigned char)(offsets[k] >> 8);
    entry[2] = (unsigned char)(lengths[k] & 0xFF);
    entry[3] = (unsigned char)(lengths[k] >> 8);
  }
  if (count > 0 && pwrite(out_fd, table, 4 * (size_t)count, 0) != 4 * count) fail("pwrite");
  if (batch && fsync(out_fd) != 0) fail("fsync");
  if (close(out_fd) != 0) fail("close");
  if (close(in_fd) != 0) fail("close");
  if (batch && rename(beside, target) != 0) fail("rename");
  return 0;
}
