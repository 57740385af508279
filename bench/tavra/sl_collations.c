/* Stand-ins for the collations SL and SL_CI for a stock sqlite3 shell, loaded with ".load": the
   program's tables name them, and a shell without them recovers none of those tables. Byte order
   serves both (it never finds two keys equal that the program's own order holds apart, so no
   unique index refuses a row), which is all a comparison of times needs. */
#include <sqlite3ext.h>
#include <string.h>
SQLITE_EXTENSION_INIT1

static int byteOrder(void *unused, int n1, const void *a, int n2, const void *b)
{
    (void)unused;
    const int n = n1 < n2 ? n1 : n2;
    const int c = memcmp(a, b, (size_t)n);
    return c ? c : n1 - n2;
}

int sqlite3_slcollations_init(sqlite3 *db, char **error, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)error;
    /* Every connection the shell opens later gets them too: ".recover" reads the schema through
       a connection of its own. */
    sqlite3_auto_extension((void (*)(void))sqlite3_slcollations_init);
    sqlite3_create_collation(db, "SL", SQLITE_UTF16LE, 0, byteOrder);
    sqlite3_create_collation(db, "SL_CI", SQLITE_UTF16LE, 0, byteOrder);
    return SQLITE_OK;
}
