// Linked into the targets whose parsers need a Qt application (fonts, pictures, widgets).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quillet::fuzz::startApplication();
    return 0;
}
