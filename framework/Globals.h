#pragma once
// The program's windows, data modules and report forms live in one global reference each, from
// start-up to the end.

namespace kqz {

// Deletes what the global holds and empties it; an empty global is left as it is.
template <typename T>
void freeGlobal(T *&global)
{
    delete global;
    global = nullptr;
}

} // namespace kqz
