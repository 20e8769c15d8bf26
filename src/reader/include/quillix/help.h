/* <quillix/help.h>: reads the help files that quillix makes.
 *
 * A help file starts with a table of N entries of 4 bytes; entry k (from 1)
 * holds two 16-bit words, low byte first: the position of message k's text
 * in the file and its length. A length of 0 is an empty or absent message.
 * Positions from 32768 on are stored as 16-bit patterns and read unsigned
 * here. Behind the table lie the lines of the help source, each followed by
 * CR LF; a message's text starts 3 bytes into its marker line, a line that
 * begins with '/'.
 *
 * quillix writes the table twice: first as blanks (byte 32, so each word
 * reads 0x2020, 8224), then entry by entry, each offset before its length.
 * A run that stopped leaves written entries followed by blanks. Whether a
 * word of 8224 was written is read from the file: a written offset has its
 * marker line 3 bytes before it, a written length ends its message where
 * the next marker line or the end of the file follows. See qxh_entry_state.
 *
 * qxh_open takes the file in: afterwards no read allocates memory or makes
 * a system call, and any number of threads may read one handle at once.
 * Only what the entries can reach is kept, at most 131070 bytes, however
 * long the file. Usable from C (C99) and C++. See quillix-help(3).
 */
#ifndef QUILLIX_HELP_H
#define QUILLIX_HELP_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QXH_API __attribute__((visibility("default")))
#else
#define QXH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The largest count an open takes: a table of 4 x 16383 bytes still lies
 * within the positions a 16-bit word addresses. quillix itself writes at
 * most QXH_MESSAGES_MAX entries. */
#define QXH_COUNT_MAX 16383u
#define QXH_MESSAGES_MAX 64u

/* The typedefs are C's; clang-tidy's C++ checks do not apply here.
 * NOLINTBEGIN(modernize-use-using) */

/* An open help file. */
typedef struct qxh_file qxh_file;

/* The interface grows without a new SONAME: enumerations gain values only
 * at their end (take a value you do not know as a failure, or as an entry
 * you cannot read), qxh_entry gains fields only at its end (qxh_entry_at
 * takes the size the caller has), and a function, once out, keeps its
 * signature. */
typedef enum qxh_status {
  QXH_OK = 0,
  QXH_ERR_SYSTEM,      /* a system call failed: errno says why */
  QXH_ERR_NO_MEMORY,   /* no memory to take the file in */
  QXH_ERR_ARGUMENT,    /* a null pointer for the handle, an input or a result,
                          or an entry size below the first qxh_entry's */
  QXH_ERR_COUNT,       /* a count above QXH_COUNT_MAX */
  QXH_ERR_SHORT_TABLE, /* the file holds fewer bytes than its table */
  QXH_ERR_NO_ENTRY,    /* k is not from 1 to the count */
  QXH_ERR_PLACEHOLDER, /* the entry, or its length, still holds the blanks:
                          the run stopped before writing it */
  QXH_ERR_PAST_END,    /* the entry's text reaches past the end of the file */
  QXH_ERR_TOO_SMALL,   /* the caller's buffer is too small for the result */
  QXH_ERR_INSIDE_TABLE /* the entry points inside the table: the file was
                          built with a smaller count */
} qxh_status;

/* What an application finds in an entry. For a run that stopped in its
 * table pass: the entries it wrote are PRESENT or EMPTY (or PAST_END, if
 * the file was cut as well), the entry it was writing is HALF_WRITTEN when
 * its offset went out and its length did not, and every entry after it is
 * a PLACEHOLDER. A run that stopped between its passes leaves only
 * placeholders. Only PRESENT and EMPTY entries have a text to read. */
typedef enum qxh_entry_state {
  QXH_ENTRY_PRESENT = 0,  /* a text of 1 byte or more, inside the file */
  QXH_ENTRY_EMPTY,        /* length 0: an empty message, or none */
  QXH_ENTRY_PAST_END,     /* offset + length lies beyond the end of the file */
  QXH_ENTRY_PLACEHOLDER,  /* the blanks: the run stopped before this entry */
  QXH_ENTRY_HALF_WRITTEN, /* the offset written, the length still blanks:
                             the run stopped inside this entry */
  QXH_ENTRY_INSIDE_TABLE  /* an offset inside the table of this count (an
                             entry other than (0, 0)): no message starts
                             there; the count is larger than the file's */
} qxh_entry_state;

/* Filled by qxh_entry_at, which is given sizeof(qxh_entry). */
typedef struct qxh_entry {
  unsigned offset; /* 0 to 65535, the word read unsigned */
  unsigned length; /* 0 to 65535 */
  qxh_entry_state state;
  int unsigned_only; /* nonzero when offset > 32767: a reader that takes the
                        word as signed sees a negative position */
} qxh_entry;

/* NOLINTEND(modernize-use-using) */

/* Opening. Each takes the count N of entries the application expects
 * (0 to QXH_COUNT_MAX); the table of 4 x N bytes must fit the file. On
 * success *file is the new handle; otherwise it is NULL.
 * qxh_open_fd reads the descriptor with pread from position 0: its file
 * position is left alone, and it stays open. A descriptor that is not a
 * regular file (a device, a pipe) is taken as a file of 0 bytes and is
 * not read; a directory is refused (QXH_ERR_SYSTEM, errno EISDIR).
 * qxh_open looks at what path names before it opens it: only a regular
 * file is opened; a FIFO, a device or a socket is taken as a file of 0
 * bytes without being opened, so that no other process that uses it is
 * disturbed; a directory is refused as above.
 * qxh_open_memory copies what it needs of the bytes. */
QXH_API qxh_status qxh_open(const char *path, unsigned count, qxh_file **file);
QXH_API qxh_status qxh_open_fd(int fd, unsigned count, qxh_file **file);
QXH_API qxh_status qxh_open_memory(const void *bytes, size_t size, unsigned count, qxh_file **file);
/* Releases the handle; NULL does nothing. Returns nothing. */
QXH_API void qxh_close(qxh_file *file);

/* The count N given at the open, and the size of the file in bytes; 0 for
 * NULL. They return the number itself, not a status. */
QXH_API unsigned qxh_count(const qxh_file *file);
QXH_API uint64_t qxh_size(const qxh_file *file);

/* Entry k (1 to N) as it stands, with its state, stored in the first size
 * bytes at entry: give sizeof(qxh_entry). A later library fills the fields
 * this header knows; an earlier one sets the fields it does not know to 0,
 * which a field added later takes for "not known". */
QXH_API qxh_status qxh_entry_at(const qxh_file *file, unsigned k, qxh_entry *entry, size_t size);

/* Message k's bytes, exactly as the file holds them (CR LF between its
 * lines). qxh_message points into the handle: the bytes stay valid until
 * qxh_close. qxh_message_copy copies them into the caller's buffer.
 * qxh_message_text writes them as UTF-8: each byte as its code page 437
 * glyph (control bytes included, byte 0 a blank), CR LF as "\n", then a
 * terminating NUL. The copies set *needed (if needed is not NULL) to the
 * length of the result, without the NUL. When size is too small
 * (size < needed, or size < needed + 1 for the text) they return
 * QXH_ERR_TOO_SMALL: qxh_message_copy writes nothing, and the buffer of
 * qxh_message_text (when size > 0) holds an empty text; neither writes
 * past size. buffer may be NULL when size is 0, to ask for the length.
 * An entry without a text gives QXH_ERR_PLACEHOLDER (a placeholder or
 * half-written entry), QXH_ERR_PAST_END or QXH_ERR_INSIDE_TABLE; an empty
 * one gives QXH_OK with length 0. */
QXH_API qxh_status qxh_message(const qxh_file *file, unsigned k, const char **bytes, size_t *length);
QXH_API qxh_status qxh_message_copy(const qxh_file *file, unsigned k, char *buffer, size_t size,
                                    size_t *needed);
QXH_API qxh_status qxh_message_text(const qxh_file *file, unsigned k, char *buffer, size_t size,
                                    size_t *needed);

/* What a status means, in words, and the name of a state (the names
 * quillix-inspect --json gives): never NULL, for any value. */
QXH_API const char *qxh_status_name(qxh_status status);
QXH_API const char *qxh_entry_state_name(qxh_entry_state state);

#ifdef __cplusplus
}
#endif

#endif /* QUILLIX_HELP_H */
