/* A shared library that someone else put where the tool might look for the libraries it
 * needs, copied under each of their names: its code records that it ran as soon as the
 * library is loaded. */
#include "plantedmark.h"

__attribute__((constructor)) static void recordLoad(void)
{
    planted_record("library");
}
