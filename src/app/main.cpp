#include <iostream>

#include "app/startup.h"

int main() { return quillet::RunStartup(quillet::ProgramLocation(), std::cout, std::cerr); }
