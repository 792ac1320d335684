#include "ui/Application.h"

int main(int argc, char **argv)
{
    return RunSonicMill(argc, argv);
}
