#include "F015OMni.h"
#include "WindowRoles.h"

int main(int argc, char **argv)
{
    // Screen readers see the start window as a window.
    kqz::installWindowRoles();
    return kqz::runTavra(argc, argv);
}
