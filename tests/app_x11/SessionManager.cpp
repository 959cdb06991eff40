// A desktop's session manager, as small as XSMP allows, for the tests of a session's end.
//
// Prints `listening <SESSION_MANAGER value>` once it takes clients on its local socket. Each client
// is welcomed as a real desktop welcomes a new one: registered, then asked for a first local save.
// A line `end` on stdin ends the session as a logout does: every client is asked to save with
// shutdown, any interaction style, and whatever interaction a client asks for is granted. When the
// last client has saved, each is told to die; a failed save or an interaction that cancels the
// shutdown cancels it for all.
//
// What it hears is printed a line each: `registered`, `saved <1|0>` (a first save) and
// `shutdown-saved <1|0>`, `interact-request`, `interact-done <cancel 1|0>`, `die`, `cancelled`,
// `closed`.

#include <X11/ICE/ICElib.h>
#include <X11/ICE/ICEutil.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Client {
    SmsConn connection = nullptr;
    IceConn ice = nullptr;
    bool saving = false;
};

std::vector<Client*> clients;
std::vector<IceConn> pending;
bool shuttingDown = false;

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

bool anySaving()
{
    for (Client* client : clients)
        if (client->saving)
            return true;
    return false;
}

void cancelShutdown()
{
    shuttingDown = false;
    for (Client* client : clients) {
        client->saving = false;
        SmsShutdownCancelled(client->connection);
    }
    say("cancelled");
}

Status registerClient(SmsConn connection, SmPointer data, char* previousId)
{
    auto* client = static_cast<Client*>(data);
    std::free(previousId);
    char* id = SmsGenerateClientID(connection);
    if (!id)
        return False;
    SmsRegisterClientReply(connection, id);
    std::free(id);
    say("registered");
    // A new client's first save, with no shutdown and no interaction.
    client->saving = true;
    SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
    return True;
}

void interactRequest(SmsConn connection, SmPointer, int)
{
    say("interact-request");
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool cancel)
{
    say(cancel ? "interact-done 1" : "interact-done 0");
    if (cancel && shuttingDown)
        cancelShutdown();
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) { }

void phase2Request(SmsConn connection, SmPointer) { SmsSaveYourselfPhase2(connection); }

void saveYourselfDone(SmsConn, SmPointer data, Bool success)
{
    auto* client = static_cast<Client*>(data);
    client->saving = false;
    if (!shuttingDown) {
        say(success ? "saved 1" : "saved 0");
        return;
    }
    say(success ? "shutdown-saved 1" : "shutdown-saved 0");
    if (!success) {
        cancelShutdown();
        return;
    }
    if (anySaving())
        return;
    for (Client* each : clients)
        SmsDie(each->connection);
    say("die");
}

void closeConnection(SmsConn connection, SmPointer data, int count, char** reasons)
{
    auto* client = static_cast<Client*>(data);
    SmFreeReasons(count, reasons);
    std::erase(clients, client);
    IceConn ice = client->ice;
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    delete client;
    say("closed");
}

void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer) { SmsReturnProperties(connection, 0, nullptr); }

Status newClient(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
{
    auto* client = new Client{connection, SmsGetIceConnection(connection)};
    clients.push_back(client);
    std::erase(pending, client->ice);
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    callbacks->register_client = {registerClient, client};
    callbacks->interact_request = {interactRequest, client};
    callbacks->interact_done = {interactDone, client};
    callbacks->save_yourself_request = {saveYourselfRequest, client};
    callbacks->save_yourself_phase2_request = {phase2Request, client};
    callbacks->save_yourself_done = {saveYourselfDone, client};
    callbacks->close_connection = {closeConnection, client};
    callbacks->set_properties = {setProperties, client};
    callbacks->delete_properties = {deleteProperties, client};
    callbacks->get_properties = {getProperties, client};
    return True;
}

// Only the test's own programs reach the private socket.
Bool anyHost(char*) { return True; }

void endSession()
{
    shuttingDown = true;
    for (Client* client : clients) {
        client->saving = true;
        SmsSaveYourself(client->connection, SmSaveBoth, True, SmInteractStyleAny, False);
    }
    if (clients.empty())
        say("die");
}

} // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("lexora-tests", "1", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listening = nullptr;
    if (!IceListenForConnections(&count, &listening, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // Only the local socket: no TCP port is opened to the network on the test's behalf.
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        char* address = IceGetListenConnectionString(listening[i]);
        if (address && std::strncmp(address, "local/", 6) == 0) {
            IceSetHostBasedAuthProc(listening[i], anyHost);
            local.push_back(listening[i]);
        }
        std::free(address);
    }
    if (local.empty()) {
        std::fprintf(stderr, "no local ICE socket\n");
        return 1;
    }
    char* ids = IceComposeNetworkIdList(int(local.size()), local.data());
    std::printf("listening %s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    std::string input;
    for (;;) {
        std::vector<pollfd> waits{{STDIN_FILENO, POLLIN, 0}};
        for (IceListenObj each : local)
            waits.push_back({IceGetListenConnectionNumber(each), POLLIN, 0});
        std::vector<IceConn> connections = pending;
        for (Client* client : clients)
            connections.push_back(client->ice);
        for (IceConn each : connections)
            waits.push_back({IceConnectionNumber(each), POLLIN, 0});
        if (::poll(waits.data(), waits.size(), -1) < 0)
            continue;
        if (waits[0].revents) {
            char buffer[256];
            ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            input.append(buffer, size_t(got));
            for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1))
                if (input.compare(0, end, "end") == 0)
                    endSession();
        }
        for (size_t i = 0; i < local.size(); ++i) {
            if (!waits[1 + i].revents)
                continue;
            IceAcceptStatus status;
            if (IceConn accepted = IceAcceptConnection(local[i], &status); accepted)
                pending.push_back(accepted);
        }
        for (size_t i = 0; i < connections.size(); ++i) {
            if (!waits[1 + local.size() + i].revents)
                continue;
            IceConn ice = connections[i];
            // A callback of an earlier connection's message may have closed this one.
            bool known = std::find(pending.begin(), pending.end(), ice) != pending.end();
            for (Client* client : clients)
                known = known || client->ice == ice;
            if (!known)
                continue;
            if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
                std::erase(pending, ice);
                for (Client* client : clients) {
                    if (client->ice == ice) {
                        std::erase(clients, client);
                        SmsCleanUp(client->connection);
                        delete client;
                        break;
                    }
                }
                IceSetShutdownNegotiation(ice, False);
                IceCloseConnection(ice);
                say("closed");
            }
        }
    }
}
