/* The header as C sees it, where an enumeration may hold any int: the
 * names of values no enumerator has. */
#include <quillix/help.h>

const char *status_name_of(int value);
const char *state_name_of(int value);

const char *status_name_of(int value) { return qxh_status_name((qxh_status)value); }
const char *state_name_of(int value) { return qxh_entry_state_name((qxh_entry_state)value); }
