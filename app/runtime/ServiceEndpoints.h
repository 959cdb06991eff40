#pragma once

#include <string>

namespace lexora {

// Where the cloud language-model service answers: its Messages and model-list addresses. The
// shipped program uses the build's; a test program hands in a loopback server's.
struct ServiceEndpoints {
    std::string messages;
    std::string models;

    static ServiceEndpoints builtIn();
    // Both addresses under one service root, "http://127.0.0.1:<port>" for instance.
    static ServiceEndpoints under(const std::string& root);
};

} // namespace lexora
