/*
 * Hands the process to runApplication() and returns its result as the exit code.
 */
#include "app/Application.h"

int main(int argc, char** argv) { return lexora::runApplication(argc, argv); }
