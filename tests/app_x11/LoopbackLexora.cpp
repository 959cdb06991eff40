// The real program for the end-to-end tests and benchmarks: everything as shipped, except that
// its language-model client talks to the service root given first ("--service <root>"), a
// loopback server of the test. Built for the tests only, never installed.
#include "app/Application.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "--service") {
        std::fprintf(stderr, "usage: lexora_loopback --service <root> [program arguments]\n");
        return 2;
    }
    std::string root = argv[2];
    // The program's own arguments follow its name, as the shipped program sees them.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 3, argv + argc);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    return lexora::runApplication(count, arguments.data(), lexora::ServiceEndpoints::under(root));
}
