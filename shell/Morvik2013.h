#pragma once

namespace kqz {
// The main program: prepares settings, help, the exception handler and the database, creates
// the windows and runs the message loop.
int runMorvik2013(int argc, char **argv);
} // namespace kqz
