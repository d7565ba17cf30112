#include "Program.h"

#include "platform/Startup.h"

int main(int, char *argv[])
{
    return RunApplication(argv[0], RunProgram);
}
